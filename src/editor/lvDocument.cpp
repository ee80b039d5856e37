// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvDocument.h"

#include "editor/lvCodeEditor.h"
#include "editor/lvUserDialogs.h"

using namespace Qt::StringLiterals;

namespace editor {

namespace {

const QString unsavedDocumentName = u"Новый файл"_s;

} // namespace

Document::Document(CodeEditor& editor, QObject* parent) : QObject(parent), editor_(editor) {}

// Emits stateChanged only on a real change, so setting the same name again does not redraw the
// title.
void Document::setFileName(const QString& fileName) {
    if (fileName == fileName_)
        return;
    fileName_ = fileName;
    Q_EMIT stateChanged();
}

// Same rule as setFileName: no signal when the flag already has this value.
void Document::setModified(bool modified) {
    if (modified == modified_)
        return;
    modified_ = modified;
    Q_EMIT stateChanged();
}

// For example, a modified "/a/b.qsp" gives "* /a/b.qsp - Lorvane"; an unmodified, never-saved
// document gives the unsaved name with the same suffix.
QString Document::title() const {
    QString title = fileName_.isEmpty() ? unsavedDocumentName : fileName_;
    if (modified_)
        title.prepend(u"* "_s);
    title += u" - Lorvane"_s;
    // Qt reads "[*]" in a title as its modified marker; doubled, it stands for itself.
    return title.replace(u"[*]"_s, u"[*][*]"_s);
}

SourceFormat Document::sourceFormat() const {
    return editor_.sourceFormat();
}

// The same encoding changes nothing; another one marks the document modified, since its next save
// writes other bytes.
void Document::setEncoding(SourceEncoding encoding) {
    SourceFormat format = editor_.sourceFormat();
    if (format.encoding == encoding)
        return;
    format.encoding = encoding;
    editor_.setSourceFormat(format);
    setModified(true);
}

// If readSourceFile throws inside the callback, the steps after loadText never run, so the format,
// name and flag are not touched.
int Document::load(const QString& path) {
    SourceRead read;
    editor_.loadText([&](SourceTextSink& sink) { read = readSourceFile(path, sink); });
    editor_.setSourceFormat(read.format);
    // The fields are set directly and one stateChanged follows, so listeners hear of the load even
    // when the name and flag are unchanged.
    fileName_ = path;
    modified_ = read.lossLine != 0;
    Q_EMIT stateChanged();
    return read.lossLine;
}

// The sink reserves the whole byte count before taking the text in one append.
void Document::recover(const QString& fileName, QByteArrayView utf8, SourceFormat format) {
    editor_.loadText([utf8](SourceTextSink& sink) {
        sink.reserve(utf8.size());
        sink.append(utf8);
    });
    editor_.setSourceFormat(format);
    fileName_ = fileName;
    modified_ = true;
    Q_EMIT stateChanged();
}

std::optional<FileWrite> Document::save(IUserDialogs& dialogs) {
    // With no name the dialog path is taken, and its nullopt on cancel passes through.
    if (fileName_.isEmpty())
        return saveAs(dialogs);
    return saveAs(fileName_);
}

std::optional<FileWrite> Document::saveAs(IUserDialogs& dialogs) {
    const std::optional<QString> path = dialogs.chooseFileToSave(fileName_);
    if (!path)
        return std::nullopt;
    return saveAs(*path);
}

// The name is taken before the write; setModified(false) comes after it, so a throwing write
// leaves the new name with the document still modified.
FileWrite Document::saveAs(const QString& path) {
    setFileName(path);
    const FileWrite written =
        writeSourceFile(fileName_, editor_.utf8Text(), editor_.sourceFormat());
    setModified(false);
    return written;
}

} // namespace editor
