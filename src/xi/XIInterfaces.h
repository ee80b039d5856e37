// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XITypes.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

// The one interface through which every setting is read and written. Implementations
// are shared through std::shared_ptr; the storage lives while a reference is held.
// Keys are used unchanged: no implementation splits or folds them. Every Read returns
// the stored value, or the default when nothing is stored under the key.
class IxiStorage {
public:
    virtual ~IxiStorage() = default;

    virtual std::int32_t ReadInteger(const QString& key, std::int32_t defaultValue) = 0;
    virtual void WriteInteger(const QString& key, std::int32_t value) = 0;
    virtual double ReadFloat(const QString& key, double defaultValue) = 0;
    virtual void WriteFloat(const QString& key, double value) = 0;
    virtual QString ReadString(const QString& key, const QString& defaultValue) = 0;
    virtual void WriteString(const QString& key, const QString& value) = 0;
    virtual bool ReadBool(const QString& key, bool defaultValue) = 0;
    virtual void WriteBool(const QString& key, bool value) = 0;
    virtual TDateTime ReadDateTime(const QString& key, TDateTime defaultValue) = 0;
    virtual void WriteDateTime(const QString& key, TDateTime value) = 0;
    // Copies at most bufferSize stored bytes (or the default bytes when nothing is
    // stored) into buffer and returns how many it copied; with no buffer it only
    // returns how many bytes there are.
    virtual std::int32_t ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                                    const void* defaultBuffer, std::int32_t defaultSize) = 0;
    virtual void WriteBinary(const QString& key, const void* buffer, std::int32_t size) = 0;

    // Runs change so that the values it writes are kept together: a storage over a file
    // writes them in one replacement of the file when change returns, holding the file
    // for change's reads and writes so that no other program changes a value in between,
    // and writes nothing when change raises. Calls inside change join this one. A storage
    // whose every write is whole at once (in memory) just runs change: a write made before
    // change raised stays.
    virtual void UpdateTogether(const std::function<void()>& change) { change(); }
};

using IxiStoragePtr = std::shared_ptr<IxiStorage>;
