// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvLocations.h"

#include <gtest/gtest.h>
#include <ostream>

using namespace Qt::StringLiterals;
using qsp::findLocations;
using qsp::Location;

namespace qsp {
// Lets gtest print locations as {name, line} in failure messages.
void PrintTo(const Location& location, std::ostream* out) {
    *out << '{' << location.name.toStdString() << ", " << location.line << '}';
}
} // namespace qsp

namespace {

struct HeaderCase {
    const char* why;
    QString line;
    std::optional<QString> name;
};

// findLocations takes bytes, so the Cyrillic cases go through the UTF-8 decoding that real files
// get.
std::vector<Location> locationsOf(const QString& text) {
    return findLocations(text.toUtf8());
}

// Any characters with codes 0..32, NUL included, may come before "#". "#" must then be followed by
// at least one more character, and everything after it, blanks and a second "#" included, is the
// name. Code 127 and the no-break space are not blanks.
TEST(LocationHeaderRule, DecidesOneLine) {
    const HeaderCase cases[] = {
        {"a bare hash is too short", u"#"_s, std::nullopt},
        {"blanks and a hash are too short", u"   #"_s, std::nullopt},
        {"a tab and a hash are too short", u"\t#"_s, std::nullopt},
        {"one character after the hash", u"#x"_s, u"x"_s},
        {"blanks inside and after the name stay", u"   #  Дом  "_s, u"  Дом  "_s},
        {"a tab before the hash does not matter", u"\t#Лес"_s, u"Лес"_s},
        {"control characters count as blanks", u"\x01\x1f #a"_s, u"a"_s},
        {"NUL counts as a blank", QString(QChar(0)) + u"#a"_s, u"a"_s},
        {"a blank after the hash is a name", u"# "_s, u" "_s},
        {"the first visible character is not a hash", u"!#note"_s, std::nullopt},
        {"text before the hash", u"pl #1"_s, std::nullopt},
        {"a second hash belongs to the name", u"##"_s, u"#"_s},
        {"character 127 is not a blank", u"\x7f#a"_s, std::nullopt},
        {"a no-break space is not a blank", u"\u00a0#a"_s, std::nullopt},
        {"an empty line", u""_s, std::nullopt},
    };
    for (const HeaderCase& headerCase : cases) {
        SCOPED_TRACE(headerCase.why);
        const std::vector<Location> found = locationsOf(headerCase.line);
        // A header line yields exactly one location, at line index 0, because each case is a
        // single line.
        if (headerCase.name)
            EXPECT_EQ(found, (std::vector<Location>{{*headerCase.name, 0}}));
        else
            EXPECT_TRUE(found.empty());
    }
}

TEST(LocationList, KeepsTextOrderDuplicatesAndLineIndexes) {
    const QString text = u"#Начало\npl 1\n-\n\n#Лес\n-\n #Начало\n-"_s;
    EXPECT_EQ(locationsOf(text),
              (std::vector<Location>{{u"Начало"_s, 0}, {u"Лес"_s, 4}, {u"Начало"_s, 6}}));
}

TEST(LocationList, CountsLinesAtEveryKindOfBreak) {
    struct BreakCase {
        const char* why;
        QString text;
    };
    const BreakCase cases[] = {
        {"LF", u"a\n#b\nc\n#d"_s},
        {"CR LF", u"a\r\n#b\r\nc\r\n#d"_s},
        {"lone CR", u"a\r#b\rc\r#d"_s},
        {"mixed", u"a\r\n#b\rc\n#d"_s},
    };
    for (const BreakCase& breakCase : cases) {
        SCOPED_TRACE(breakCase.why);
        EXPECT_EQ(locationsOf(breakCase.text), (std::vector<Location>{{u"b"_s, 1}, {u"d"_s, 3}}));
    }
}

TEST(LocationList, ABreakIsNeverPartOfANameOrABlank) {
    // "#" alone followed by a break is still too short; CR LF counts as one break.
    EXPECT_TRUE(locationsOf(u"#\r\n#\n#\r"_s).empty());
    // Leading blanks stop at a break: the next line's header keeps its own index.
    EXPECT_EQ(locationsOf(u"  \n  #x\r\n"_s), (std::vector<Location>{{u"x"_s, 1}}));
}

TEST(LocationList, EmptyTextHasNoLocations) {
    // An empty byte array, not a text with one empty line.
    EXPECT_TRUE(findLocations({}).empty());
}

// The key folds ASCII and Cyrillic capitals by hand; it must fold every name as Qt does, the
// letters on both sides of those ranges included.
TEST(LocationKey, FoldsAsQtFoldsTheTrimmedName) {
    // The names cover ASCII and the basic Cyrillic capitals, plus the Cyrillic letters just
    // outside that block (Ѐ–Џ, ѐ–џ, Ѡ, Ӂ). They also cover letters whose folding is special (ß,
    // final Σ, µ, the Kelvin sign), the punctuation next to the ASCII letters, characters outside
    // the BMP, and the empty string.
    const QString names[] = {
        u"  Begin\t"_s,      u"ЛЕС и поле_1"_s,     u"ЁЖ ёж ЀЍЏ ѐѝџ"_s, u"Ѡ Ѣ Ӂ"_s,
        u"Straße ΣΟΦΙΑ µ"_s, u"\u212Aelvin @[`{"_s, u"𝐀 \U0001F600"_s,  u""_s,
    };
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        // Qt's trimmed().toCaseFolded() serves as the reference result that the hand-written key
        // must equal.
        EXPECT_EQ(qsp::locationKey(name), name.trimmed().toCaseFolded());
    }
}

} // namespace
