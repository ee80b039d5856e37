// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"

#include <QObject>
#include <QString>
#include <optional>

namespace editor {

class CodeEditor;
class IUserDialogs;

// The one open document: the editor's text with the file it comes from and goes to, whether it
// differs from that file, and the encoding and break style it is written with (kept by the
// editor). Reading and writing return what happened, or throw what the file functions throw; the
// window turns both into messages.
class Document : public QObject {
    Q_OBJECT

public:
    explicit Document(CodeEditor& editor, QObject* parent = nullptr);

    // Empty for a document never saved.
    const QString& fileName() const { return fileName_; }
    bool isModified() const { return modified_; }
    void setFileName(const QString& fileName);
    void setModified(bool modified);
    // The window's title: the file's name, or that of a new document, marked when modified.
    QString title() const;

    SourceFormat sourceFormat() const;
    // A document to be written in another encoding than its file's no longer matches its file.
    void setEncoding(SourceEncoding encoding);

    // Reads the file into the editor, which then shows it in place of the old text, and takes
    // the file's name and format. Returns the line of the first character that stands for bytes
    // the document cannot keep, or 0; a document with such bytes is modified, since its next
    // save changes the file. Throws as readSourceFile does, and the document stays as it was.
    int load(const QString& path);
    // Takes a text kept after a crash in place of the old one, with the name and format its
    // document had; modified, since its file does not hold it.
    void recover(const QString& fileName, QByteArrayView utf8, SourceFormat format);
    // Writes the text to the document's file, asking for a name first when it has none, and is
    // unmodified then; nothing when the user cancelled the question. Throws as writeSourceFile
    // does, and the document stays modified.
    std::optional<FileWrite> save(IUserDialogs& dialogs);
    // The same under a name asked for, starting from the document's own; the document takes the
    // name before it is written, so a failed write leaves the new name.
    std::optional<FileWrite> saveAs(IUserDialogs& dialogs);
    // The same under the name the user chose.
    FileWrite saveAs(const QString& path);

Q_SIGNALS:
    // The name or the modified flag changed: the title changes with them.
    void stateChanged();

private:
    CodeEditor& editor_;
    QString fileName_;
    bool modified_ = false;
};

} // namespace editor
