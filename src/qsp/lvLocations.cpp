// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvLocations.h"

#include <algorithm>
#include <cstring>

namespace qsp {

namespace {

bool isLineBreak(char c) {
    return c == '\n' || c == '\r';
}

// Bytes 0 to 32 are exactly the characters 0 to 32 in UTF-8: no multi-byte sequence holds one.
bool isLeadingBlank(char c) {
    return static_cast<unsigned char>(c) <= 32 && !isLineBreak(c);
}

// The end of the line that starts at begin: the first CR or LF, or end. memchr is far faster
// than a loop over the bytes; the editor keeps LF breaks, so the search for a CR is skipped when
// the text has none.
const char* lineEnd(const char* begin, const char* end, bool textHoldsCr) {
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', end - begin));
    const char* stop = lf ? lf : end;
    if (!textHoldsCr)
        return stop;
    const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', stop - begin));
    return cr ? cr : stop;
}

// The start of the next line after a break at breakAt (which is end when there is none).
const char* nextLineStart(const char* breakAt, const char* end) {
    if (breakAt == end)
        return end;
    if (*breakAt == '\r' && breakAt + 1 != end && breakAt[1] == '\n')
        return breakAt + 2;
    return breakAt + 1;
}

} // namespace

std::vector<Location> findLocations(QByteArrayView utf8Text) {
    std::vector<Location> locations;
    const char* const end = utf8Text.data() + utf8Text.size();
    const char* lineStart = utf8Text.data();
    const bool textHoldsCr =
        lineStart != end && std::memchr(lineStart, '\r', end - lineStart) != nullptr;
    int line = 0;
    while (lineStart != end) {
        const char* visible = lineStart;
        while (visible != end && isLeadingBlank(*visible))
            ++visible;
        const char* stop = lineEnd(visible, end, textHoldsCr);
        if (stop - visible >= 2 && *visible == '#')
            locations.push_back({QString::fromUtf8(visible + 1, stop - visible - 1), line});
        lineStart = nextLineStart(stop, end);
        ++line;
    }
    return locations;
}

std::optional<int> lineOfLocation(const std::vector<Location>& locations, QStringView name) {
    const QStringView wanted = name.trimmed();
    const auto found =
        std::find_if(locations.begin(), locations.end(), [wanted](const Location& location) {
            return QStringView(location.name).trimmed().compare(wanted, Qt::CaseInsensitive) == 0;
        });
    return found == locations.end() ? std::nullopt : std::optional(found->line);
}

// Case folding is what a case-insensitive comparison of QStringView compares, so the key holds
// two names equal exactly when lineOfLocation does.
QString locationKey(QStringView name) {
    name = name.trimmed();
    // Names are mostly ASCII and Cyrillic, whose capitals fold by a fixed offset; a table walk
    // is needed only for the other letters.
    QString key(name.size(), Qt::Uninitialized);
    char16_t* folded = reinterpret_cast<char16_t*>(key.data());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (c < 0x80)
            folded[i] = c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
        else if (c >= 0x0410 && c <= 0x042f)
            folded[i] = char16_t(c + 0x20);
        else if (c >= 0x0400 && c <= 0x040f)
            folded[i] = char16_t(c + 0x50);
        else if (c >= 0x0430 && c <= 0x045f)
            folded[i] = c;
        else
            return name.toString().toCaseFolded();
    }
    return key;
}

} // namespace qsp
