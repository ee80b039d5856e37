// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace platform {

// A value of the store, each kind kept apart as the Windows registry does: a string,
// a 32-bit number (dword) or binary bytes.
using RegistryValue = std::variant<QString, std::uint32_t, QByteArray>;

// "string", "dword" or "binary", for messages.
QString registryValueKindName(const RegistryValue& value);

// The per-user registry of a system that has none: one human-readable file in the text
// syntax of registry export files (UTF-8):
//
//     Windows Registry Editor Version 5.00
//
//     [HKEY_CURRENT_USER\Software\Lorvane]
//     "LastFileName"="/home/ann/quest.qsp"
//     "Count"=dword:0000000a
//     "Scale"=hex:00,00,00,00,00,00,f8,3f
//
// Inside quotes, backslash and quote are escaped as "\\" and "\"". Characters that
// would not survive a text file (C0 and C1 controls, DEL, lone surrogates) are written
// as "\xHHHH", one UTF-16 unit each, so names and texts of any characters round-trip.
// The default value of a key (empty name) is written as @. Lines starting with ';' are
// comments; they are not kept when the file is rewritten.
//
// Key paths and value names compare exactly. Every read checks whether the file is
// still the one read last and parses it again only when it is not, so it sees what
// another process wrote at the cost of one parse per change; every write re-reads and
// replaces the file under a lock (see SettingsFile.h), writing through a symbolic link
// to its target. Several writes can share one lock and one replacement (updateTogether). A file
// that cannot be parsed reads as empty, is reported, and is moved aside before the next write.
class RegistryStore {
public:
    // userConfigFolder()/registry.reg, evaluated now.
    static QString defaultFilePath();

    explicit RegistryStore(QString filePath);
    ~RegistryStore();
    RegistryStore(RegistryStore&&) noexcept;
    RegistryStore& operator=(RegistryStore&&) noexcept;

    const QString& filePath() const noexcept { return filePath_; }

    std::optional<RegistryValue> readValue(const QString& keyPath, const QString& name) const;

    // Creates the key when missing. Raises EFileError when the key path cannot be
    // written in a key header (empty, starting with '-', which would read as a key
    // deletion, or holding a control character or a lone surrogate) or the file cannot
    // be written.
    void writeValue(const QString& keyPath, const QString& name, const RegistryValue& value);

    // Like writeValue, with the value computed from the one stored now (nothing when
    // absent); reading and writing happen under one lock, so no other process can
    // change the value in between.
    using ValueUpdate = std::function<RegistryValue(const std::optional<RegistryValue>& current)>;
    void updateValue(const QString& keyPath, const QString& name, const ValueUpdate& update);

    // Runs change holding the file's lock: the values it reads are those of the file now
    // with its own writes applied, and all its writes replace the file once, when it
    // returns, so that no other process changes a value in between and a kill leaves all
    // old or all new values. When change raises, nothing is written. Calls inside change
    // join this one; writing the same file through another store object inside change
    // raises EFileError.
    void updateTogether(const std::function<void()>& change);

private:
    struct Cache;

    QString filePath_;
    std::unique_ptr<Cache> cache_;
};

} // namespace platform
