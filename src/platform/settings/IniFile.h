#pragma once

#include <QString>
#include <optional>

namespace platform {

// An INI file: "[Section]" headers and "key=value" lines, UTF-8. Section names, keys and
// values are taken exactly as written: nothing is trimmed, unquoted or folded, so what
// is written reads back unchanged. A key is the text before the first '=' of a line, the
// value everything after it. A line whose first character other than blanks is '[' is a
// section header (the name ends at the first ']'), never a key. Every other line (blank
// lines, comments, anything unrecognised) is kept as it is when the file is rewritten,
// and so are a byte order mark and CR LF line breaks.
//
// Every read reads the file anew; every write re-reads and replaces the file under a
// lock (see SettingsFile.h). A file that is not valid UTF-8 reads as empty and is moved
// aside before the next write.
class IniFile {
public:
    explicit IniFile(QString filePath);

    const QString& filePath() const noexcept { return filePath_; }

    // The value of the first line with this key in a section of this name.
    std::optional<QString> readValue(const QString& section, const QString& key) const;

    // Replaces the value of that line, or adds a line at the end of the section, or adds
    // the section at the end of the file. Raises EFileError for names and values the
    // format cannot hold (a section name with ']', a key with '=' or starting with '[',
    // line breaks or lone surrogates in any of them) and when the file cannot be written.
    void writeValue(const QString& section, const QString& key, const QString& value);

private:
    QString filePath_;
};

} // namespace platform
