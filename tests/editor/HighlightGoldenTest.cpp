// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvQspLexFormat.h"
#include "editor/lvSourceFormat.h"
#include "support/TestNames.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each sample NAME.qsp in the highlight folder beside this file has its expected colouring in
// NAME.styled, in the markup the qsplex tool prints. A mismatch writes the actual
// colouring to NAME.styled.new; scripts/accept-highlight-goldens.sh accepts it.
QDir sampleFolder() {
    // Named by the build, not by __FILE__: a compiler cache may make that path relative.
    return QDir(QString::fromUtf8(LORVANE_HIGHLIGHT_SAMPLES_DIR));
}

std::vector<std::string> sampleNames() {
    std::vector<std::string> names;
    for (const QFileInfo& file :
         sampleFolder().entryInfoList({u"*.qsp"_s}, QDir::Files, QDir::Name))
        names.push_back(file.completeBaseName().toStdString());
    return names;
}

QString firstDifference(const QString& expected, const QString& actual) {
    const QStringList expectedLines = expected.split(u'\n');
    const QStringList actualLines = actual.split(u'\n');
    const qsizetype common = std::min(expectedLines.size(), actualLines.size());
    qsizetype line = 0;
    while (line < common && expectedLines[line] == actualLines[line])
        ++line;
    return u"first difference on line %1:\n  expected: %2\n  actual:   %3"_s.arg(line + 1).arg(
        expectedLines.value(line, u"(end of file)"_s), actualLines.value(line, u"(end of file)"_s));
}

class HighlightGolden : public ::testing::TestWithParam<std::string> {};

TEST_P(HighlightGolden, ColouringMatchesTheExpectedTokens) {
    const QString base = sampleFolder().filePath(QString::fromStdString(GetParam()));
    const QString actual = editor::qspTokenMarkup(
        QString::fromUtf8(editor::readSourceFile(base + u".qsp"_s).utf8).split(u'\n'));

    QFile expectedFile(base + u".styled"_s);
    const QString expected = expectedFile.open(QIODevice::ReadOnly)
                                 ? QString::fromUtf8(expectedFile.readAll())
                                 : QString();
    QFile newFile(base + u".styled.new"_s);
    if (actual == expected) {
        newFile.remove();
        return;
    }
    ASSERT_TRUE(newFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        << newFile.errorString().toStdString();
    newFile.write(actual.toUtf8());
    ADD_FAILURE() << firstDifference(expected, actual).toStdString() << "\nwrote "
                  << newFile.fileName().toStdString()
                  << "; accept it with scripts/accept-highlight-goldens.sh";
}

INSTANTIATE_TEST_SUITE_P(Samples, HighlightGolden, ::testing::ValuesIn(sampleNames()),
                         testsupport::caseName);

} // namespace
