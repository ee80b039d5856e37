// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/StandardFolders.h"
#include "xi/XIControls.h"

#include <QLatin1StringView>
#include <QString>
#include <array>

namespace platform {
class DirectoryEdit;
class FileNameEdit;
class PathEdit;
} // namespace platform

// ---- Path macros --------------------------------------------------------------------------

// A name a description may write in place of a well-known folder.
struct TxiPathMacro {
    QLatin1StringView Name;
    platform::StandardFolder Folder;
};

// The fifteen path macros in the order ExpandPathMacros applies them. The "C" names are
// the folders shared by all users; platform::standardFolderPath() tells which folder each
// one is on this system, and which ones it does not have.
const std::array<TxiPathMacro, 15>& PathMacros();

// Replaces, entry after entry in table order, every occurrence of a macro name in any
// letter case by its folder's path (which has no trailing "/"). Each entry works on the
// result of the one before; a macro whose folder this system lacks is removed; any other
// word between percent signs stays. Backslashes after a macro become "/": descriptions
// written for Windows separate folders with them ("%MYDOCUMENTS%\Projects").
QString ExpandPathMacros(const QString& text);

// ---- Element registration ---------------------------------------------------------------------

// Ties the element names of the extended kinds to their node classes, in the order of the
// element table ("drivecombo", "colorcombo", "fontcombo", "datetimecombo", "filenameedit",
// "directoryedit", "spinedit", "ipedit", "hotkeyedit"; the combos live in XIJvCombos, the
// spin, date-time, address and hot-key edits in XIJvEditControls). Registering twice does
// nothing, so every host may call it before it reads a description, after
// RegisterStandardControls().
void RegisterExtendedControls();

// ---- File name and directory edits ------------------------------------------------------------

// The base of both path kinds: reads the browse dialog's start folder and expands the path
// macros of "initialdir" and "default"; serves the "initialdir" property and binds the
// field's changes to DoModify.
class TxiFileDirNode : public TxiLabeledControlNode {
public:
    using TxiLabeledControlNode::TxiLabeledControlNode;

    // The macro-expanded "initialdir".
    const QString& InitialDir() const { return initialDir_; }

    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void HookControl() override;

protected:
    platform::PathEdit* PathControl() const;

private:
    QString initialDir_;
};

// "filenameedit": a path field whose button opens an open-file dialog. Its value is the
// text, stored with ReadString / WriteString.
class TxiFilenameEditNode final : public TxiFileDirNode {
public:
    explicit TxiFilenameEditNode(TxiBaseControlNode* parent);

    const QString& Filter() const { return filter_; }
    bool MustExist() const { return mustExist_; }
    bool Sizing() const { return sizing_; }
    const QString& Title() const { return title_; }
    platform::FileNameEdit* Edit() const;

    // "title", "mustexist", "sizing" (and "initialdir"): the control's current settings.
    QVariant GetProperty(const QString& name) const override;
    // The same properties, changed on the control at once; Booleans from "true"/"false"
    // in any letter case or a number (0 is false), else platform::EConvertError.
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // Throws platform::EFileError for a value no path can hold.
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;

private:
    QString filter_;
    bool mustExist_ = false;
    bool sizing_ = false;
    QString title_;
};

// "directoryedit": a folder field whose button opens a folder dialog. Its value is the
// text, stored with ReadString / WriteString.
class TxiDirectoryEditNode final : public TxiFileDirNode {
public:
    explicit TxiDirectoryEditNode(TxiBaseControlNode* parent);

    const QString& Title() const { return title_; }
    bool AllowCreate() const { return allowCreate_; }
    platform::DirectoryEdit* Edit() const;

    // "title", "allowcreate" (and "initialdir"): the control's current settings.
    QVariant GetProperty(const QString& name) const override;
    // The same properties, changed on the control at once (Booleans as for file names).
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;

private:
    QString title_;
    bool allowCreate_ = true;
};
