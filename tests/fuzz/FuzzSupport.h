// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// Shared by the fuzz harnesses, which run under libFuzzer when built with clang and under
// the corpus replay of the test suite otherwise.
namespace fuzz {

// A harness's property does not hold: print what failed and abort, so that libFuzzer
// keeps the input as a crash and the replay test fails.
[[noreturn]] inline void fail(const char* property, const QString& detail = {}) {
    std::fprintf(stderr, "fuzz property failed: %s\n%s\n", property, detail.toUtf8().constData());
    std::abort();
}

inline void check(bool holds, const char* property, const QString& detail = {}) {
    if (!holds)
        fail(property, detail);
}

// The text with control characters and backslashes written as escapes, for messages.
inline QString visible(const QString& text) {
    QString out;
    for (const QChar unit : text) {
        if (unit.unicode() < 0x20 || unit == u'\\' || unit.unicode() == 0x7F)
            out += QString::asprintf("\\x%02x", unsigned(unit.unicode()));
        else
            out += unit;
    }
    return out;
}

// The offscreen application the widget harnesses need, made once per process and kept to
// its end: a QApplication cannot be made twice.
void ensureApplication();

// An empty folder of this process for the files a harness writes, on a memory file system
// when there is one; emptied again at every call.
QString scratchFolder();

// Writes bytes as the whole content of a file, failing the harness when it cannot. The harnesses
// are built without GoogleTest, so they keep this one apart from the tests' own.
void writeFile(const QString& path, QByteArrayView bytes);

// Takes the fuzzer's bytes apart into the numbers and pieces a harness needs. Once the
// bytes run out every number is 0 and every piece empty, so any input is a valid script.
class ByteReader {
public:
    explicit ByteReader(QByteArrayView bytes) : bytes_(bytes) {}

    bool atEnd() const { return position_ >= bytes_.size(); }

    std::uint8_t byte() { return atEnd() ? 0 : std::uint8_t(bytes_[position_++]); }

    // A number from 0 to limit, both included.
    int upTo(int limit) {
        const unsigned value = unsigned(byte()) << 8 | byte();
        return limit <= 0 ? 0 : int(value % unsigned(limit + 1));
    }

    QByteArray piece(qsizetype length) {
        const qsizetype taken = std::min(length, bytes_.size() - position_);
        const QByteArray result =
            bytes_.sliced(position_, std::max<qsizetype>(taken, 0)).toByteArray();
        position_ += std::max<qsizetype>(taken, 0);
        return result;
    }

    QByteArray rest() { return piece(bytes_.size() - position_); }

private:
    QByteArrayView bytes_;
    qsizetype position_ = 0;
};

} // namespace fuzz

// The one entry point of every harness, as libFuzzer names it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

inline QByteArrayView fuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}
