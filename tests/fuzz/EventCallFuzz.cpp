// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"
#include "xi/XIBase.h"
#include "xi/XIEvents.h"

#include <QStringList>

// Event-call texts. A call either fails with ExiParseError or parses to a handler name and
// parameters; writing those back with every special character escaped must parse to the
// same name and parameters.
using namespace Qt::StringLiterals;

namespace {

struct ParsedCall {
    QString name;
    QStringList params;

    bool operator==(const ParsedCall&) const = default;
};

ParsedCall parse(const QString& text) {
    const TxiEventContainer call(text);
    ParsedCall parsed{call.ProcName(), {}};
    for (std::int32_t number = 1; number <= call.ParamCount(); ++number)
        parsed.params += call.Params()->ReadString(u"param"_s + QString::number(number), {});
    return parsed;
}

QString escaped(const QString& text) {
    QString out;
    for (const QChar character : text) {
        if (character == u'(' || character == u')' || character == u',' || character == u'/')
            out += u'/';
        out += character;
    }
    return out;
}

// The call text that gives exactly these parts. An empty last parameter needs a comma
// after it, since ")" drops an empty text; without a name, only ")" can end a parameter.
QString written(const ParsedCall& call) {
    if (call.name.isEmpty())
        return call.params.isEmpty() ? QString() : escaped(call.params.first()) + u')';
    QStringList params;
    for (const QString& param : call.params)
        params += escaped(param);
    const bool emptyLast = !call.params.isEmpty() && call.params.last().isEmpty();
    return escaped(call.name) + u'(' + params.join(u',') + (emptyLast ? u",)"_s : u")"_s);
}

QString describe(const ParsedCall& call) {
    return u"name \"%1\", params [\"%2\"]"_s.arg(call.name, call.params.join(u"\", \""_s));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString text = QString::fromUtf8(fuzzBytes(data, size));
    ParsedCall first;
    try {
        first = parse(text);
    } catch (const ExiParseError&) {
        return 0;
    }
    fuzz::check(first.name.isEmpty() ? first.params.size() <= 1 : true,
                "a call without a name has at most one parameter", describe(first));
    const QString again = written(first);
    ParsedCall second;
    try {
        second = parse(again);
    } catch (const ExiParseError& error) {
        fuzz::fail("a written-back call parses", again + u'\n' + error.message());
    }
    fuzz::check(first == second, "a written-back call parses to the same parts",
                describe(first) + u"\n"_s + again + u"\n"_s + describe(second));
    return 0;
}
