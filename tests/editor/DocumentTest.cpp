// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeUserDialogs.h"
#include "editor/lvCodeEditor.h"
#include "editor/lvDocument.h"
#include "platform/base/Exception.h"
#include "support/TestFiles.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using testsupport::fileBytes;
using testsupport::writeFile;

namespace {

// A document over an editor of its own, with no window around it.
class DocumentTest : public ::testing::Test {
protected:
    // Builds a path inside the test's own temporary directory, which QTemporaryDir deletes
    // together with its contents when the fixture is destroyed.
    QString path(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
    FakeUserDialogs dialogs_;
    editor::CodeEditor editor_;
    // Declared after editor_ so the editor already exists when the document is built over it.
    // Members are destroyed in reverse order, so the document also goes before its editor.
    editor::Document document_{editor_};
};

TEST_F(DocumentTest, ReadingTakesTheFilesNameAndFormatAndCountsUnkeptBytesAsAChange) {
    const struct {
        const char* name;
        QByteArray bytes;
        QString text;
        editor::SourceFormat format;
        // The line that load is expected to return. The UTF-16 case is 11 bytes: a 2-byte BOM, 8
        // bytes for "a", CR, LF and "b", then one odd byte. That odd byte becomes U+FFFD on the
        // second line, so the expected value is 2. The Windows-1251 case loses nothing and expects
        // 0.
        int lossLine;
    } cases[] = {
        {"Windows-1251, CR LF",
         "#\xC4\xEE\xEC\r\n-\r\n",
         u"#Дом\n-\n"_s,
         {editor::SourceEncoding::Windows1251, editor::LineBreakStyle::CrLf},
         0},
        {"UTF-16 LE, a last odd byte",
         QByteArray("\xFF\xFE"
                    "a\0\r\0\n\0b\0"
                    "x",
                    11),
         u"a\nb\uFFFD"_s,
         {editor::SourceEncoding::Utf16LeWithBom, editor::LineBreakStyle::CrLf},
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(u"doc.qsp"_s);
        writeFile(file, c.bytes);
        // Clears the name left by the previous case, so the check below shows that this load set
        // it.
        document_.setFileName({});
        // Created after setFileName, so only the signals sent during load are counted.
        QSignalSpy stateChanges(&document_, &editor::Document::stateChanged);
        EXPECT_EQ(document_.load(file), c.lossLine);
        EXPECT_EQ(editor_.documentText(), c.text);
        EXPECT_EQ(document_.fileName(), file);
        EXPECT_EQ(document_.sourceFormat(), c.format);
        // The document counts as modified exactly when reading lost bytes.
        EXPECT_EQ(document_.isModified(), c.lossLine != 0);
        EXPECT_EQ(stateChanges.count(), 1);
    }
}

TEST_F(DocumentTest, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
    editor_.replaceText(u"kept"_s);
    document_.setFileName(path(u"kept.qsp"_s));
    document_.setModified(true);
    // A missing file makes load throw. The checks below expect the text, the name and the modified
    // flag to be unchanged.
    EXPECT_THROW(document_.load(path(u"missing.qsp"_s)), platform::Exception);
    EXPECT_EQ(editor_.documentText(), u"kept"_s);
    EXPECT_EQ(document_.fileName(), path(u"kept.qsp"_s));
    EXPECT_TRUE(document_.isModified());
}

TEST_F(DocumentTest, SavingWritesTheFilesOwnFormatAndEndsTheChange) {
    const QString file = path(u"doc.qsp"_s);
    writeFile(file, "#a\r\n-\r\n");
    document_.load(file);
    editor_.replaceText(u"#Дом\n-\n"_s);
    document_.setModified(true);
    // The loaded file used CR LF, so each newline is written as CR LF. The Cyrillic letters are
    // written one byte each, the same bytes the Windows-1251 read case decodes.
    EXPECT_EQ(document_.save(dialogs_), editor::FileWrite::Replaced);
    EXPECT_EQ(fileBytes(file), QByteArray("#\xC4\xEE\xEC\r\n-\r\n"));
    EXPECT_FALSE(document_.isModified());
}

TEST_F(DocumentTest, ACharacterTheEncodingCannotHoldKeepsTheFileAndTheChange) {
    const QString file = path(u"doc.qsp"_s);
    writeFile(file, "before\r\n");
    document_.load(file);
    editor_.replaceText(u"中"_s);
    document_.setModified(true);
    // The loaded file's encoding cannot hold this character, so save throws. The file's old bytes
    // and the modified flag are expected to stay as they were.
    EXPECT_THROW(document_.save(dialogs_), editor::ESourceEncodingError);
    EXPECT_EQ(fileBytes(file), QByteArray("before\r\n"));
    EXPECT_TRUE(document_.isModified());
}

TEST_F(DocumentTest, ADocumentWithoutANameIsSavedUnderTheOneChosenOrNotAtAll) {
    editor_.replaceText(u"#a\n-\n"_s);
    document_.setModified(true);
    // One answer for each save dialog, used in order: the first is cancelled, the second picks a
    // file.
    dialogs_.filesToSave = {std::nullopt, path(u"chosen.qsp"_s)};
    // A cancelled dialog makes save return nullopt and leaves the document unnamed and modified.
    EXPECT_EQ(document_.save(dialogs_), std::nullopt);
    EXPECT_TRUE(document_.isModified());
    EXPECT_TRUE(document_.fileName().isEmpty());
    EXPECT_EQ(document_.save(dialogs_), editor::FileWrite::Replaced);
    EXPECT_EQ(fileBytes(path(u"chosen.qsp"_s)), QByteArray("#a\r\n-\r\n"));
    EXPECT_EQ(document_.fileName(), path(u"chosen.qsp"_s));
    EXPECT_FALSE(document_.isModified());
    // Each save of an unnamed document opens its own dialog.
    EXPECT_EQ(dialogs_.saveDialogsShown, 2);
}

TEST_F(DocumentTest, OnlyAnotherEncodingIsAChange) {
    // Setting the encoding the document already has is expected to leave it unmodified.
    document_.setEncoding(document_.sourceFormat().encoding);
    EXPECT_FALSE(document_.isModified());
    document_.setEncoding(editor::SourceEncoding::Utf8);
    EXPECT_EQ(document_.sourceFormat().encoding, editor::SourceEncoding::Utf8);
    EXPECT_TRUE(document_.isModified());
}

} // namespace
