// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>

namespace platform {

// The one base of every error the program raises. It carries a human-readable
// message; what() gives the same text in UTF-8 for code that only knows std::exception.
class Exception : public std::exception {
public:
    explicit Exception(QString message);

    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

// A value that cannot be converted to the requested type.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be read or written; the message names the file and the reason.
class EFileError : public Exception {
public:
    using Exception::Exception;
};

} // namespace platform
