// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIJvControls.h"

#include "platform/base/XmlDocument.h"
#include "platform/widgets/PathEdit.h"
#include "xi/XIJvCombos.h"
#include "xi/XIJvEditControls.h"
#include "xi/XIParser.h"

#include <QLocale>

using namespace Qt::StringLiterals;
using platform::StandardFolder;

namespace {

// Property names shared by the getters, setters and attribute reading; they are compared with
// QString ==, so "InitialDir" does not match "initialdir".
const QString propInitialDir = u"initialdir"_s;
const QString propTitle = u"title"_s;
const QString propMustExist = u"mustexist"_s;
const QString propSizing = u"sizing"_s;
const QString propAllowCreate = u"allowcreate"_s;

// A property value as a Boolean: "true" or "false" in any letter case, or a number, of
// which 0 is false. Empty text is false too: a node's storage hands a written false (or 0)
// on as empty text, since it counts such values as absent.
bool BooleanOf(const QVariant& value) {
    // Trimmed first, so " TRUE " counts as true, and text of only spaces counts as empty and gives
    // false.
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return false;
    if (text.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (text.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    bool isNumber = false;
    // The C locale always reads "." as the decimal point, whatever the user's locale: "0.0" gives
    // false, "1.5" and "-2" give true, and "1,5" or "yes" is no number and throws.
    const double number = QLocale::c().toDouble(text, &isNumber);
    if (!isNumber)
        throw platform::EConvertError(u"'%1' is not a valid boolean value"_s.arg(text));
    return number != 0;
}

} // namespace

// ---- Path macros --------------------------------------------------------------------------

const std::array<TxiPathMacro, 15>& PathMacros() {
    // A static constexpr table built once. ExpandPathMacros walks it in this order, so each entry
    // sees the text as the entries before it left it.
    static constexpr std::array<TxiPathMacro, 15> macros{{
        {"%MYDOCUMENTS%"_L1, StandardFolder::Personal},
        {"%CDOCUMENTS%"_L1, StandardFolder::CommonDocuments},
        {"%MYPICTURES%"_L1, StandardFolder::MyPictures},
        {"%CPICTURES%"_L1, StandardFolder::CommonPictures},
        {"%MYVIDEO%"_L1, StandardFolder::MyVideo},
        {"%CVIDEO%"_L1, StandardFolder::CommonVideo},
        {"%MYMUSIC%"_L1, StandardFolder::MyMusic},
        {"%CMUSIC%"_L1, StandardFolder::CommonMusic},
        {"%DESKTOP%"_L1, StandardFolder::Desktop},
        {"%CDESKTOP%"_L1, StandardFolder::CommonDesktop},
        {"%SYSTEM%"_L1, StandardFolder::System},
        {"%WINDOWS%"_L1, StandardFolder::Windows},
        {"%PROGRAMS%"_L1, StandardFolder::ProgramFiles},
        {"%APPDATA%"_L1, StandardFolder::AppData},
        {"%CAPPDATA%"_L1, StandardFolder::CommonAppData},
    }};
    return macros;
}

namespace {

// Replaces every occurrence of the macro in text, in any letter case, by the folder's path.
// Descriptions written for Windows separate the names after a macro with backslashes; here
// those are folder separators, "/".
void ReplaceMacro(QString& text, QLatin1StringView name, const QString& folder) {
    qsizetype position = 0;
    // The search goes on just after the inserted folder text. A folder path that itself holds the
    // macro name is therefore not replaced again, and the loop cannot run forever.
    while ((position = text.indexOf(name, position, Qt::CaseInsensitive)) >= 0) {
        text.replace(position, name.size(), folder);
        position += folder.size();
        // Every backslash from the end of the inserted folder to the end of the whole text becomes
        // "/", not only those of this path. The folder's own characters are left as they are. With
        // a desktop at "/home/u/Desktop", "%DESKTOP%\a\b" becomes "/home/u/Desktop/a/b".
        for (qsizetype after = position; after < text.size(); ++after) {
            if (text[after] == u'\\')
                text[after] = u'/';
        }
    }
}

} // namespace

QString ExpandPathMacros(const QString& text) {
    QString result = text;
    // The macros are applied in table order on the growing result, so the output of one
    // replacement is the input of the next.
    for (const TxiPathMacro& macro : PathMacros()) {
        // Looking a folder up reads the desktop's folder settings: only for a macro in use.
        if (result.contains(macro.Name, Qt::CaseInsensitive))
            ReplaceMacro(result, macro.Name, platform::standardFolderPath(macro.Folder));
    }
    return result;
}

// ---- Element registration ---------------------------------------------------------------------

void RegisterExtendedControls() {
    // A function-local static is initialised exactly once, even with concurrent callers. Later
    // calls only read the flag, so the element names are registered a single time.
    static const bool registered = [] {
        RegisterElement<TxiDriveComboNode>(u"drivecombo"_s);
        RegisterElement<TxiColorComboNode>(u"colorcombo"_s);
        RegisterElement<TxiFontComboNode>(u"fontcombo"_s);
        RegisterElement<TxiDateTimeComboNode>(u"datetimecombo"_s);
        RegisterElement<TxiFilenameEditNode>(u"filenameedit"_s);
        RegisterElement<TxiDirectoryEditNode>(u"directoryedit"_s);
        RegisterElement<TxiSpinEditNode>(u"spinedit"_s);
        RegisterElement<TxiIPEditNode>(u"ipedit"_s);
        RegisterElement<TxiHotkeyEditNode>(u"hotkeyedit"_s);
        return true;
    }();
    (void)registered;
}

// ---- TxiFileDirNode ---------------------------------------------------------------------------

void TxiFileDirNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    initialDir_ = ExpandPathMacros(element.GetAttr(propInitialDir));
    // The default is stored already expanded, so LoadFromStorage falls back to a real path rather
    // than to text with a macro in it.
    SetDefault(ExpandPathMacros(Default()));
}

platform::PathEdit* TxiFileDirNode::PathControl() const {
    return ControlAs<platform::PathEdit>();
}

QVariant TxiFileDirNode::GetProperty(const QString& name) const {
    // Read from the control rather than from initialDir_. A value set through SetProperty is
    // therefore seen here, while InitialDir() keeps the value parsed from the description.
    return name == propInitialDir ? PathControl()->initialDir()
                                  : TxiLabeledControlNode::GetProperty(name);
}

void TxiFileDirNode::SetProperty(const QString& name, const QVariant& value) {
    // The base handles every name first. "initialdir" is then passed to the control as given,
    // without macro expansion.
    TxiLabeledControlNode::SetProperty(name, value);
    if (name == propInitialDir)
        PathControl()->setInitialDir(value.toString());
}

void TxiFileDirNode::HookControl() {
    // Every edit of the field and every choice in the dialog marks the node modified.
    ConnectNodeHandler(PathControl(), &QLineEdit::textChanged, [this] { DoModify(); });
}

// ---- TxiFilenameEditNode ----------------------------------------------------------------------

TxiFilenameEditNode::TxiFilenameEditNode(TxiBaseControlNode* parent) : TxiFileDirNode(parent) {
    // Chooses the widget class to create for this node. Edit() later reaches that widget through
    // ControlAs.
    SetControlClass(&CreateControlOf<platform::FileNameEdit>);
}

platform::FileNameEdit* TxiFilenameEditNode::Edit() const {
    return ControlAs<platform::FileNameEdit>();
}

QVariant TxiFilenameEditNode::GetProperty(const QString& name) const {
    if (name == propTitle)
        return Edit()->dialogTitle();
    if (name == propMustExist)
        return Edit()->fileMustExist();
    if (name == propSizing)
        return Edit()->enableSizing();
    return TxiFileDirNode::GetProperty(name);
}

void TxiFilenameEditNode::SetProperty(const QString& name, const QVariant& value) {
    // The base runs first for every name, so "initialdir" and the labeled-control properties are
    // handled there before this node's own names.
    TxiFileDirNode::SetProperty(name, value);
    if (name == propTitle)
        Edit()->setDialogTitle(value.toString());
    else if (name == propMustExist)
        Edit()->setFileMustExist(BooleanOf(value));
    else if (name == propSizing)
        Edit()->setEnableSizing(BooleanOf(value));
}

void TxiFilenameEditNode::ReadAttributes(const platform::XmlNode& element) {
    TxiFileDirNode::ReadAttributes(element);
    // The filter is kept as text and handed to the control on each AdjustControl.
    filter_ = element.GetAttr(u"filter", u"All files (*.*)|*.*"_s);
    title_ = element.GetAttr(propTitle, u"Browsing"_s);
    // Both file options default to off when the attribute is absent.
    mustExist_ = element.GetBoolAttr(propMustExist, false);
    sizing_ = element.GetBoolAttr(propSizing, false);
}

void TxiFilenameEditNode::LoadFromStorage(IxiStorage& storage) {
    // Default() is used only when storage has no value for Name(); it was macro-expanded in
    // ReadAttributes.
    Edit()->setFileName(storage.ReadString(Name(), Default()));
}

void TxiFilenameEditNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Edit()->fileName());
}

void TxiFilenameEditNode::AdjustControl(const TRect& area, bool stretchLast) {
    // Filter, title and start folder are applied again on every call. A "title" or "initialdir"
    // set through SetProperty is therefore replaced by the description's value at the next
    // AdjustControl.
    TxiFileDirNode::AdjustControl(area, stretchLast);
    platform::FileNameEdit& edit = *Edit();
    edit.setFilter(filter_);
    edit.setDialogTitle(title_);
    edit.setInitialDir(InitialDir());
    // Options are only ever switched on here: a property written by an event call stays.
    if (mustExist_)
        edit.setFileMustExist(true);
    if (sizing_)
        edit.setEnableSizing(true);
}

// ---- TxiDirectoryEditNode ---------------------------------------------------------------------

TxiDirectoryEditNode::TxiDirectoryEditNode(TxiBaseControlNode* parent) : TxiFileDirNode(parent) {
    SetControlClass(&CreateControlOf<platform::DirectoryEdit>);
}

platform::DirectoryEdit* TxiDirectoryEditNode::Edit() const {
    return ControlAs<platform::DirectoryEdit>();
}

QVariant TxiDirectoryEditNode::GetProperty(const QString& name) const {
    if (name == propTitle)
        return Edit()->dialogText();
    if (name == propAllowCreate)
        return Edit()->allowCreate();
    return TxiFileDirNode::GetProperty(name);
}

void TxiDirectoryEditNode::SetProperty(const QString& name, const QVariant& value) {
    TxiFileDirNode::SetProperty(name, value);
    if (name == propTitle)
        Edit()->setDialogText(value.toString());
    else if (name == propAllowCreate)
        Edit()->setAllowCreate(BooleanOf(value));
}

void TxiDirectoryEditNode::ReadAttributes(const platform::XmlNode& element) {
    TxiFileDirNode::ReadAttributes(element);
    title_ = element.GetAttr(propTitle);
    // Unlike the file options, creating folders is allowed unless the description says otherwise.
    allowCreate_ = element.GetBoolAttr(propAllowCreate, true);
}

void TxiDirectoryEditNode::LoadFromStorage(IxiStorage& storage) {
    // Storage holds the plain field text, written back unchanged by SaveToStorage.
    Edit()->setText(storage.ReadString(Name(), Default()));
}

void TxiDirectoryEditNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Edit()->text());
}

void TxiDirectoryEditNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiFileDirNode::AdjustControl(area, stretchLast);
    platform::DirectoryEdit& edit = *Edit();
    edit.setDialogText(title_);
    edit.setInitialDir(InitialDir());
    // Set both ways on every call, so an "allowcreate" written through SetProperty is overwritten
    // at the next AdjustControl. This differs from the file-name options, which are only ever
    // switched on.
    edit.setAllowCreate(allowCreate_);
}
