// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvQspLexFormat.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Exception.h"

#include <QFile>
#include <cstdio>

namespace {

// Prints the message on standard error, prefixed with the tool name, and returns exit status 1 for
// main to return.
int fail(const QString& message) {
    std::fprintf(stderr, "qsplex: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// Succeeds only if every byte was written and the flush also succeeded, so a closed or full
// standard output is reported instead of passing silently.
bool writeOut(const QByteArray& bytes) {
    const auto size = static_cast<std::size_t>(bytes.size());
    return std::fwrite(bytes.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qsplex FILE\n"
                   "Prints the QSP colouring of FILE, one line per source line, each token\n"
                   "as {Attribute} followed by its text, in UTF-8.\n",
                   stderr);
        return 2;
    }
    try {
        const editor::SourceText source = editor::readSourceFile(QFile::decodeName(argv[1]));
        // Splitting on line feeds alone keeps empty parts, so a file ending in a newline yields a
        // last empty line, and any carriage returns stay in the line texts.
        const QStringList lines = QString::fromUtf8(source.utf8).split(u'\n');
        if (!writeOut(editor::qspTokenMarkup(lines).toUtf8()))
            return fail(QStringLiteral("cannot write to standard output"));
    } catch (const platform::Exception& error) {
        return fail(error.message());
    }
    return 0;
}
