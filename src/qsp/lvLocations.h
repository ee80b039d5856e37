// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

namespace qsp {

// One location of a QSP game: the name of its header line and that line's zero-based index.
struct Location {
    QString name;
    int line = 0;

    friend bool operator==(const Location&, const Location&) = default;
};

// The location headers of a text held as UTF-8, in line order. Lines end at CR LF, a lone CR
// or a lone LF, as in the editor. A line is a header when, after its leading characters with
// codes 0 to 32, what remains is at least two characters long and starts with "#"; the name is
// everything after that "#", blanks included. Works on the editor's own bytes so that a
// rebuild costs one pass over the text and a decode of the names alone.
std::vector<Location> findLocations(QByteArrayView utf8Text);

// The header line of the first location called name, the names compared as the player compares
// them: without regard to case or to blanks around them.
std::optional<int> lineOfLocation(const std::vector<Location>& locations, QStringView name);

// A text that is equal for two names exactly when the player takes them for one location, for
// looking names up in a hash.
QString locationKey(QStringView name);

} // namespace qsp
