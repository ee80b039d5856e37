// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace qsp {

enum class Severity { Error, Warning };

// A problem of a source at a range of it. Lines are zero-based indexes of the text's lines (CR LF,
// a lone CR and a lone LF each end one, as in the editor); columns are zero-based indexes of
// UTF-16 units within their line. The range runs from (line, column) up to, not including,
// (endLine, endColumn). The message is for the author, in Russian.
struct Problem {
    Severity severity = Severity::Error;
    int line = 0;
    int column = 0;
    int endLine = 0;
    int endColumn = 0;
    QString message;

    friend bool operator==(const Problem&, const Problem&) = default;
};

// A location as the compiler reads it: the name of its header line without the blanks and tabs
// around it, the header's line, and the line that ends it (none when the text ends first).
struct AnalysedLocation {
    QString name;
    int line = 0;
    std::optional<int> endLine;

    friend bool operator==(const AnalysedLocation&, const AnalysedLocation&) = default;
};

// A header line that the compiler does not read as one, because it falls inside an open string,
// an open brace block or a location that has no end line before it.
struct LostHeader {
    QString name;
    int line = 0;

    friend bool operator==(const LostHeader&, const LostHeader&) = default;
};

struct Analysis {
    std::vector<AnalysedLocation> locations;
    std::vector<LostHeader> lost;
    // In the order of their lines; errors before warnings on one line.
    std::vector<Problem> problems;
};

// The line starts that the compiler is told begin and end a location (its -s and -e), matched
// as they are written, in a line's first column. The start marker here is the source's own; the
// compiler's default end marker is "--", but sources and the editor's default options use "-".
struct SourceMarkers {
    QString start = QStringLiteral("#");
    QString end = QStringLiteral("-");

    friend bool operator==(const SourceMarkers&, const SourceMarkers&) = default;
};

// Reads a QSP source as the compiler txt2gam and the player read it. Outside a location, a line
// that starts with the start marker begins one, named by the rest of that line. Inside, strings
// in '…' or "…" (a doubled quote is one quote character) and blocks in {…} go on across lines,
// and only at the start of a line outside them does a line starting with the end marker end the
// location; a line there that starts with the start marker (an empty one marks none) is a
// header the compiler loses. The compiler knows no
// comments: a quote in a comment opens a string for it as anywhere else. Its old form of
// descriptions and actions ("! BASE" … "! END BASE") is read as it reads it: the strings of
// those lines run to their closing quote and the rest of the line is skipped; one left open
// stops the compiler.
Analysis analyse(QStringView text, const SourceMarkers& markers = {});

} // namespace qsp
