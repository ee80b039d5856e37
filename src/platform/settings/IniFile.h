// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// An INI file: "[Section]" headers and "key=value" lines, UTF-8. Section names, keys and
// values are taken exactly as written: nothing is trimmed, unquoted or folded, so what
// is written reads back unchanged. A key is the text before the first '=' of a line, the
// value everything after it. A line whose first character other than blanks is '[' is a
// section header (the name ends at the first ']'), never a key. Every other line (blank
// lines, comments, anything unrecognised) is kept as it is when the file is rewritten,
// and so are a byte order mark and the style of the first line break (LF or CR LF). A
// CR before a line feed, or at the end of the file, belongs to the line break; a CR
// before that one belongs to the value and is kept.
//
// Every read checks whether the file changed since it was read last and parses it again
// only then; every write re-reads and replaces the file under a lock (see
// SettingsFile.h), writing through a symbolic link to its target. A file that is not
// valid UTF-8 reads as empty, is reported, and is moved aside before the next write.
class IniFile {
public:
    explicit IniFile(QString filePath);
    ~IniFile();
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    const QString& filePath() const noexcept { return filePath_; }

    // The value of the first line with this key in a section of this name.
    std::optional<QString> readValue(const QString& section, const QString& key) const;

    // Replaces the value of that line, or adds a line at the end of the section, or adds
    // the section at the end of the file. Raises EFileError for names and values the
    // format cannot hold (a section name with ']', a key with '=' or starting with '[',
    // line breaks or lone surrogates in any of them) and when the file cannot be written.
    void writeValue(const QString& section, const QString& key, const QString& value);

    // Runs change holding the file's lock, its reads seeing the file now with its own
    // writes, and replaces the file once with all its writes when it returns; nothing is
    // written when it raises (as RegistryStore::updateTogether).
    void updateTogether(const std::function<void()>& change);

private:
    struct Cache;

    QString filePath_;
    std::unique_ptr<Cache> cache_;
};

} // namespace platform
