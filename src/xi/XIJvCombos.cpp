// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIJvCombos.h"

#include "platform/base/XmlDocument.h"
#include "platform/widgets/ColorCombo.h"
#include "platform/widgets/DriveCombo.h"
#include "platform/widgets/FontCombo.h"

#include <array>

using namespace Qt::StringLiterals;

namespace {

// Property names as written in the description; GetProperty and SetProperty compare them with ==,
// so only this exact case matches.
const QString propDrives = u"drives"_s;
const QString propOptions = u"options"_s;
const QString propDevice = u"device"_s;

// One letter of a letter code and the option it switches on.
template <class Flags> struct LetterMember {
    // The character looked for in the letter text.
    char16_t Letter;
    // The flag the letter switches on; each flag type has its own table, so the same letter (R, C,
    // S, T) means different things in different tables.
    typename Flags::enum_type Member;
};

template <class Flags, std::size_t Size> using LetterTable = std::array<LetterMember<Flags>, Size>;

// The set of the table's members whose letter occurs in the text, case-sensitively.
template <class Flags, std::size_t Size>
Flags SetOfLetters(const LetterTable<Flags, Size>& table, const QString& letters) {
    // Starts from the empty set; each table letter found anywhere in letters adds its member, e.g.
    // "FNC" with driveLetters gives dtFixed, dtRemote and dtCDROM, while lower-case "fnc" gives
    // nothing.
    Flags set;
    for (const LetterMember<Flags>& entry : table)
        if (letters.contains(QChar(entry.Letter)))
            set |= entry.Member;
    return set;
}

// The letters of the set's members, in table order.
template <class Flags, std::size_t Size>
QString LettersOfSet(const LetterTable<Flags, Size>& table, Flags set) {
    // Walks the table rather than the set, so the letters come out in table order whatever order
    // they were given in: fixed plus CD-ROM gives "FC"; members with no letter in the table are
    // left out.
    QString letters;
    for (const LetterMember<Flags>& entry : table)
        if (set.testFlag(entry.Member))
            letters.append(QChar(entry.Letter));
    return letters;
}

constexpr LetterTable<platform::DriveTypes, 6> driveLetters{{
    {u'U', platform::dtUnknown},
    {u'R', platform::dtRemovable},
    {u'F', platform::dtFixed},
    {u'N', platform::dtRemote},
    {u'C', platform::dtCDROM},
    {u'M', platform::dtRamDisk},
}};

constexpr LetterTable<platform::ColorOptions, 5> colorLetters{{
    {u'T', platform::coText},
    {u'H', platform::coHex},
    {u'R', platform::coRGB},
    {u'S', platform::coSysColors},
    {u'C', platform::coCustomColors},
}};

constexpr LetterTable<platform::FontOptions, 7> fontLetters{{
    {u'A', platform::foAnsiOnly},
    {u'T', platform::foTrueTypeOnly},
    {u'F', platform::foFixedPitchOnly},
    {u'N', platform::foNoOEMFonts},
    {u'O', platform::foOEMFontsOnly},
    {u'S', platform::foScalableOnly},
    {u'W', platform::foWysiWyg},
}};

platform::FontDevice FontDeviceOfLetters(const QString& letters) {
    // Only P and S matter: "PS" or "SP" gives both, text with P but no S gives printer, and any
    // text without P, empty included, gives screen.
    const bool printer = letters.contains(u'P');
    if (printer && letters.contains(u'S'))
        return platform::FontDevice::fdBoth;
    return printer ? platform::FontDevice::fdPrinter : platform::FontDevice::fdScreen;
}

QString LettersOfFontDevice(platform::FontDevice device) {
    // The inverse of FontDeviceOfLetters; the default branch covers fdScreen and returns "S".
    switch (device) {
    case platform::FontDevice::fdPrinter:
        return u"P"_s;
    case platform::FontDevice::fdBoth:
        return u"PS"_s;
    default:
        return u"S"_s;
    }
}

} // namespace

// ---- TxiDriveComboNode ------------------------------------------------------------------------

TxiDriveComboNode::TxiDriveComboNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    // Registers the factory of the drive combo box; Combo() casts the node's control to that
    // class.
    SetControlClass(&CreateControlOf<platform::DriveComboBox>);
}

platform::DriveComboBox* TxiDriveComboNode::Combo() const {
    return ControlAs<platform::DriveComboBox>();
}

QVariant TxiDriveComboNode::GetProperty(const QString& name) const {
    // Read back from the control, so the result reflects the set last applied rather than the
    // drives_ text.
    if (name == propDrives)
        return LettersOfSet(driveLetters, Combo()->driveTypes());
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiDriveComboNode::SetProperty(const QString& name, const QVariant& value) {
    // The base handles the name first; for "drives" the letters then refill the list at once and
    // are recorded in appliedDrives_.
    TxiLabeledControlNode::SetProperty(name, value);
    if (name == propDrives)
        ApplyDrives(value.toString());
}

void TxiDriveComboNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // Runs after the base read, so a default given in the description is kept and "C" fills in
    // only when none was given.
    if (Default().isEmpty())
        SetDefault(u"C"_s);
    // A missing "drives" attribute falls back to "FNC"; upper-casing lets the description write
    // "fnc".
    drives_ = element.GetAttr(propDrives, u"FNC"_s).toUpper();
}

void TxiDriveComboNode::LoadFromStorage(IxiStorage& storage) {
    // Name() is the storage key; the node's default is used when nothing is stored.
    Combo()->setDrive(storage.ReadString(Name(), Default()));
}

void TxiDriveComboNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Combo()->drive());
}

void TxiDriveComboNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiLabeledControlNode::AdjustControl(area, stretchLast);
    // appliedDrives_ is empty until the first apply, and an empty optional never equals a string,
    // so the first layout pass always fills the list; later passes skip the refill while the
    // letters are unchanged.
    if (appliedDrives_ != drives_)
        ApplyDrives(drives_);
}

void TxiDriveComboNode::HookControl() {
    // Connects the combo's key change so a choice made by the user reaches DoModify.
    ConnectNodeHandler(Combo(), &platform::KeyedComboBox::keyChanged, [this] { DoModify(); });
}

void TxiDriveComboNode::ApplyDrives(const QString& letters) {
    // Records the letters exactly as given, without upper-casing; this is the value AdjustControl
    // compares with drives_.
    Combo()->setDriveTypes(SetOfLetters(driveLetters, letters));
    appliedDrives_ = letters;
}

// ---- TxiColorComboNode ------------------------------------------------------------------------

TxiColorComboNode::TxiColorComboNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::ColorComboBox>);
}

platform::ColorComboBox* TxiColorComboNode::Combo() const {
    return ControlAs<platform::ColorComboBox>();
}

QVariant TxiColorComboNode::GetProperty(const QString& name) const {
    if (name == propOptions)
        return LettersOfSet(colorLetters, Combo()->options());
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiColorComboNode::SetProperty(const QString& name, const QVariant& value) {
    TxiLabeledControlNode::SetProperty(name, value);
    if (name == propOptions)
        ApplyColorOptions(value.toString());
}

void TxiColorComboNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // Fills the default only when the description gave none, as for the drive combo.
    if (Default().isEmpty())
        SetDefault(u"clBlack"_s);
    // A missing "options" attribute falls back to "T", colour names only.
    options_ = element.GetAttr(propOptions, u"T"_s).toUpper();
}

void TxiColorComboNode::LoadFromStorage(IxiStorage& storage) {
    // Goes through stringToColor, so both colour names and integer texts are accepted.
    Combo()->setColorValue(platform::stringToColor(storage.ReadString(Name(), Default())));
}

void TxiColorComboNode::SaveToStorage(IxiStorage& storage) {
    // colorToString produces the text form that LoadFromStorage reads back.
    storage.WriteString(Name(), platform::colorToString(Combo()->colorValue()));
}

void TxiColorComboNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiLabeledControlNode::AdjustControl(area, stretchLast);
    // Unlike the drive combo there is no record of applied letters, so every layout pass sets the
    // options from options_ again.
    ApplyColorOptions(options_);
}

void TxiColorComboNode::HookControl() {
    // The colour combo reports a change through its colorChanged signal rather than keyChanged.
    ConnectNodeHandler(Combo(), &platform::ColorComboBox::colorChanged, [this] { DoModify(); });
}

void TxiColorComboNode::ApplyColorOptions(const QString& letters) {
    // No letter stands for the fixed colours; a colour list without them would offer
    // nothing but the current colour, so they are always there.
    Combo()->setOptions(SetOfLetters(colorLetters, letters) | platform::coStdColors);
}

// ---- TxiFontComboNode -------------------------------------------------------------------------

TxiFontComboNode::TxiFontComboNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::FontComboBox>);
}

platform::FontComboBox* TxiFontComboNode::Combo() const {
    return ControlAs<platform::FontComboBox>();
}

QVariant TxiFontComboNode::GetProperty(const QString& name) const {
    if (name == propDevice)
        return LettersOfFontDevice(Combo()->device());
    if (name == propOptions)
        return LettersOfSet(fontLetters, Combo()->options());
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiFontComboNode::SetProperty(const QString& name, const QVariant& value) {
    TxiLabeledControlNode::SetProperty(name, value);
    // device and options are separate properties; the base sees every name before either is
    // applied.
    if (name == propDevice)
        ApplyFontDevice(value.toString());
    else if (name == propOptions)
        ApplyFontOptions(value.toString());
}

void TxiFontComboNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // Unlike device, options gets no fallback letters here.
    options_ = element.GetAttr(propOptions).toUpper();
    // A missing "device" attribute falls back to "S", the screen.
    device_ = element.GetAttr(propDevice, u"S"_s).toUpper();
}

void TxiFontComboNode::LoadFromStorage(IxiStorage& storage) {
    // The node sets no default of its own, so with nothing stored the description's default value
    // is used.
    Combo()->setFontName(storage.ReadString(Name(), Default()));
}

void TxiFontComboNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Combo()->fontName());
}

void TxiFontComboNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiLabeledControlNode::AdjustControl(area, stretchLast);
    // Device is applied before options, and both are reapplied from the description letters on
    // every layout pass.
    ApplyFontDevice(device_);
    ApplyFontOptions(options_);
}

void TxiFontComboNode::HookControl() {
    ConnectNodeHandler(Combo(), &platform::KeyedComboBox::keyChanged, [this] { DoModify(); });
}

void TxiFontComboNode::ApplyFontDevice(const QString& letters) {
    // Any letters without P select the screen, as FontDeviceOfLetters decides.
    Combo()->setDevice(FontDeviceOfLetters(letters));
}

void TxiFontComboNode::ApplyFontOptions(const QString& letters) {
    // Letters not in fontLetters are ignored; an empty text clears every option.
    Combo()->setOptions(SetOfLetters(fontLetters, letters));
}
