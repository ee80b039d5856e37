// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvBuiltins.h"

#include <algorithm>
#include <array>

namespace qsp {

namespace {

// The player takes at most this many arguments in a list (gt, gs, dynamic, func, min, max).
constexpr int listLimit = 20;

// The argument counts of the QSP 5.8 player.
const std::array statements{
    Builtin{u"add obj", 1, 3},      Builtin{u"addobj", 1, 3},
    Builtin{u"cla", 0, 0},          Builtin{u"clear", 0, 0},
    Builtin{u"close", 0, 1},        Builtin{u"close all", 0, 0},
    Builtin{u"clr", 0, 0},          Builtin{u"cls", 0, 0},
    Builtin{u"cmdclear", 0, 0},     Builtin{u"cmdclr", 0, 0},
    Builtin{u"copyarr", 2, 4},      Builtin{u"del act", 1, 1},
    Builtin{u"del obj", 1, 1},      Builtin{u"delact", 1, 1},
    Builtin{u"delobj", 1, 1},       Builtin{u"dynamic", 1, listLimit},
    Builtin{u"exec", 1, 1},         Builtin{u"exit", 0, 0},
    Builtin{u"freelib", 0, 0},      Builtin{u"gosub", 1, listLimit},
    Builtin{u"goto", 1, listLimit}, Builtin{u"gs", 1, listLimit},
    Builtin{u"gt", 1, listLimit},   Builtin{u"inclib", 1, 1},
    Builtin{u"jump", 1, 1},         Builtin{u"killall", 0, 0},
    Builtin{u"killobj", 0, 1},      Builtin{u"killvar", 0, 2},
    Builtin{u"menu", 1, 3},         Builtin{u"msg", 1, 1},
    Builtin{u"nl", 0, 1},           Builtin{u"opengame", 0, 1},
    Builtin{u"openqst", 1, 1},      Builtin{u"p", 1, 1},
    Builtin{u"pl", 0, 1},           Builtin{u"play", 1, 2},
    Builtin{u"refint", 0, 0},       Builtin{u"savegame", 0, 1},
    Builtin{u"settimer", 1, 1},     Builtin{u"showacts", 1, 1},
    Builtin{u"showinput", 1, 1},    Builtin{u"showobjs", 1, 1},
    Builtin{u"showstat", 1, 1},     Builtin{u"unsel", 0, 0},
    Builtin{u"unselect", 0, 0},     Builtin{u"view", 0, 1},
    Builtin{u"wait", 1, 1},         Builtin{u"xgoto", 1, listLimit},
    Builtin{u"xgt", 1, listLimit},  Builtin{u"*clear", 0, 0},
    Builtin{u"*clr", 0, 0},         Builtin{u"*nl", 0, 1},
    Builtin{u"*p", 1, 1},           Builtin{u"*pl", 0, 1},
};

const std::array functions{
    Builtin{u"arrcomp", 2, 3},      Builtin{u"arrpos", 2, 3},
    Builtin{u"arrsize", 1, 1},      Builtin{u"countobj", 0, 0},
    Builtin{u"curacts", 0, 0},      Builtin{u"curloc", 0, 0},
    Builtin{u"desc", 1, 1},         Builtin{u"dyneval", 1, listLimit},
    Builtin{u"func", 1, listLimit}, Builtin{u"getobj", 1, 1},
    Builtin{u"iif", 3, 3},          Builtin{u"input", 1, 1},
    Builtin{u"instr", 2, 3},        Builtin{u"isnum", 1, 1},
    Builtin{u"isplay", 1, 1},       Builtin{u"lcase", 1, 1},
    Builtin{u"len", 1, 1},          Builtin{u"maintxt", 0, 0},
    Builtin{u"max", 1, listLimit},  Builtin{u"mid", 2, 3},
    Builtin{u"min", 1, listLimit},  Builtin{u"msecscount", 0, 0},
    Builtin{u"qspver", 0, 1},       Builtin{u"rand", 1, 2},
    Builtin{u"replace", 2, 3},      Builtin{u"rgb", 3, 4},
    Builtin{u"rnd", 0, 0},          Builtin{u"selact", 0, 0},
    Builtin{u"selobj", 0, 0},       Builtin{u"stattxt", 0, 0},
    Builtin{u"str", 1, 1},          Builtin{u"strcomp", 2, 2},
    Builtin{u"strfind", 2, 3},      Builtin{u"strpos", 2, 3},
    Builtin{u"trim", 1, 1},         Builtin{u"ucase", 1, 1},
    Builtin{u"user_text", 0, 0},    Builtin{u"usrtxt", 0, 0},
    Builtin{u"val", 1, 1},
};

// A table in the order of its names, all written in lower case, so that an ASCII word is looked up
// in a few steps: most words of a source are looked up and are no built-in.
// Unit by unit, as QStringView orders texts, but without a call into Qt for each step.
bool precedes(QStringView a, QStringView b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end());
}

template <size_t Size> class SortedTable {
public:
    explicit SortedTable(const std::array<Builtin, Size>& table) : entries_(table) {
        std::sort(entries_.begin(), entries_.end(),
                  [](const Builtin& a, const Builtin& b) { return precedes(a.name, b.name); });
        // The names with one first letter are neighbours in the sorted table.
        for (size_t index = Size; index-- > 0;)
            firstWith_[entries_[index].name[0].unicode()] = index;
        for (size_t index = 0; index < Size; ++index)
            afterLast_[entries_[index].name[0].unicode()] = index + 1;
    }

    const Builtin* find(QStringView name) const {
        // Room for the longest name; a longer word is none of them.
        std::array<char16_t, 16> lowered{};
        if (name.size() > qsizetype(lowered.size()))
            return nullptr;
        for (qsizetype i = 0; i < name.size(); ++i) {
            char16_t c = name[i].unicode();
            // A few letters outside ASCII fold to ASCII ones; isKeyword compares those.
            if (c >= 0x80)
                return findEach(name);
            if (c >= u'A' && c <= u'Z')
                c = char16_t(c - u'A' + u'a');
            lowered[std::size_t(i)] = c;
        }
        if (name.isEmpty())
            return nullptr;
        const QStringView key(lowered.data(), name.size());
        const auto first = entries_.begin() + firstWith_[lowered[0]];
        const auto last = entries_.begin() + afterLast_[lowered[0]];
        const auto found = std::find_if(first, last, [key](const Builtin& builtin) {
            return builtin.name.size() == key.size() &&
                   std::equal(key.begin(), key.end(), builtin.name.begin());
        });
        return found != last ? &*found : nullptr;
    }

private:
    const Builtin* findEach(QStringView name) const {
        const auto found =
            std::find_if(entries_.begin(), entries_.end(),
                         [name](const Builtin& builtin) { return isKeyword(name, builtin.name); });
        return found == entries_.end() ? nullptr : &*found;
    }

    std::array<Builtin, Size> entries_;
    // For each ASCII character, the range of the names that start with it (empty for most).
    std::array<size_t, 0x80> firstWith_{};
    std::array<size_t, 0x80> afterLast_{};
};

const SortedTable sortedStatements(statements);
const SortedTable sortedFunctions(functions);

} // namespace

const Builtin* findStatement(QStringView name) {
    return sortedStatements.find(name);
}

const Builtin* findFunction(QStringView name) {
    return sortedFunctions.find(name.startsWith(u'$') ? name.sliced(1) : name);
}

} // namespace qsp
