// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIJvEditControls.h"

#include "platform/base/NumberText.h"
#include "platform/base/XmlDocument.h"
#include "platform/widgets/HotKeyEdit.h"
#include "platform/widgets/IPAddressEdit.h"
#include "platform/widgets/VirtualKeys.h"

#include <QDateTime>
#include <algorithm>
#include <array>
#include <cmath>

using namespace Qt::StringLiterals;
using platform::DateFormatKind;
using platform::DateTimeKind;
using platform::SpinButtonKind;
using platform::SpinValueType;

namespace {

// Property names, matched case-sensitively by GetProperty and SetProperty.
const QString propType = u"type"_s;
const QString propMinValue = u"minvalue"_s;
const QString propMaxValue = u"maxvalue"_s;
const QString propIncrement = u"increment"_s;
const QString propButton = u"button"_s;

struct ValueTypeName {
    SpinValueType type;
    QLatin1StringView name;
};

// ReadAttributes casts a list index straight into a SpinValueType. The entries must therefore stay
// in this order, or a name would select the wrong type.
constexpr std::array<ValueTypeName, 3> valueTypeNames{{{SpinValueType::Integer, "integer"_L1},
                                                       {SpinValueType::Float, "float"_L1},
                                                       {SpinValueType::Hex, "hex"_L1}}};

// The names of the value types, each at the index of its value, as "type" is read.
QStringList ValueTypeNames() {
    QStringList names;
    for (const ValueTypeName& entry : valueTypeNames)
        names += QString(entry.name);
    return names;
}

struct ButtonKindName {
    SpinButtonKind kind;
    QLatin1StringView name;
};

// Only two kinds have a name. GetProperty returns an empty QVariant for any other kind.
constexpr std::array<ButtonKindName, 2> buttonKindNames{
    {{SpinButtonKind::Diagonal, "diagonal"_L1}, {SpinButtonKind::Classic, "classic"_L1}}};

// A property value as a number, in the form the node's storage writes numbers. Empty text
// is 0: the storage hands a written 0 on as empty text, since it counts it as absent.
double NumberOf(const QVariant& value) {
    const QString text = value.toString();
    // An empty or blank value gives 0. Other text goes untrimmed to platform::strToFloat: "2.5"
    // gives 2.5, and text that is no number throws.
    return text.trimmed().isEmpty() ? 0 : platform::strToFloat(text);
}

// The integer of a hot-key default: the text read tolerantly, truncated toward zero and
// cut to 32 bits; a number beyond 64 bits gives no hot key.
std::int32_t DefaultHotKey(const QString& text) {
    constexpr double int64Limit = 9.2e18;
    const double number = std::trunc(platform::tolerantStrToFloat(text));
    if (!(std::fabs(number) < int64Limit))
        return 0;
    // Only the low 32 bits are kept, in two's complement. For example, 4294967297 gives 1 and
    // 3000000000 gives -1294967296.
    const auto lowBits = static_cast<std::uint32_t>(static_cast<std::int64_t>(number));
    return static_cast<std::int32_t>(lowBits);
}

} // namespace

// ---- TxiSpinEditNode --------------------------------------------------------------------------

TxiSpinEditNode::TxiSpinEditNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::SpinEdit>);
}

platform::SpinEdit* TxiSpinEditNode::Edit() const {
    return ControlAs<platform::SpinEdit>();
}

QVariant TxiSpinEditNode::GetProperty(const QString& name) const {
    const platform::SpinEdit& edit = *Edit();
    if (name == propType) {
        // The control's type is looked up in the table, and its lower-case name is returned.
        const auto entry =
            std::ranges::find(valueTypeNames, edit.valueType(), &ValueTypeName::type);
        return QString(entry->name);
    }
    if (name == propMinValue)
        return edit.minValue();
    if (name == propMaxValue)
        return edit.maxValue();
    if (name == propIncrement)
        return edit.increment();
    if (name == propButton) {
        // The standard buttons have no name here: a read then gets its own default.
        const auto entry =
            std::ranges::find(buttonKindNames, edit.buttonKind(), &ButtonKindName::kind);
        return entry == buttonKindNames.end() ? QVariant() : QVariant(QString(entry->name));
    }
    return TxiLabeledControlNode::GetProperty(name);
}

void TxiSpinEditNode::SetProperty(const QString& name, const QVariant& value) {
    // The base gets every name first; the spin names below then act on the control alone.
    TxiLabeledControlNode::SetProperty(name, value);
    platform::SpinEdit& edit = *Edit();
    if (name == propType) {
        const auto entry =
            std::ranges::find(valueTypeNames, value.toString(), &ValueTypeName::name);
        if (entry != valueTypeNames.end())
            edit.setValueType(entry->type);
    } else if (name == propMinValue) {
        // Only the control changes, not minValue_. The next AdjustControl puts the description's
        // bounds back.
        edit.setMinValue(NumberOf(value));
    } else if (name == propMaxValue) {
        edit.setMaxValue(NumberOf(value));
    } else if (name == propIncrement) {
        edit.setIncrement(NumberOf(value));
    } else if (name == propButton) {
        const auto entry =
            std::ranges::find(buttonKindNames, value.toString(), &ButtonKindName::name);
        if (entry != buttonKindNames.end())
            edit.setButtonKind(entry->kind);
    }
}

void TxiSpinEditNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // Any letter case is accepted; a missing attribute gives the index of Integer.
    valueType_ = static_cast<SpinValueType>(
        element.GetEnumAttr(propType, ValueTypeNames(), static_cast<int>(SpinValueType::Integer)));
    minValue_ = element.GetFloatAttr(propMinValue, 0);
    maxValue_ = element.GetFloatAttr(propMaxValue, 0);
    increment_ = element.GetFloatAttr(propIncrement, 1);
    // An exact match: "Classic" or any other text gives the diagonal buttons.
    buttonKind_ = element.GetAttr(propButton) == u"classic" ? SpinButtonKind::Classic
                                                            : SpinButtonKind::Diagonal;
}

void TxiSpinEditNode::LoadFromStorage(IxiStorage& storage) {
    // The default is read tolerantly, so it never throws. It is used only when storage has no
    // value.
    Edit()->setValue(storage.ReadFloat(Name(), platform::tolerantStrToFloat(Default())));
}

void TxiSpinEditNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteFloat(Name(), Edit()->value());
}

void TxiSpinEditNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiLabeledControlNode::AdjustControl(area, stretchLast);
    platform::SpinEdit& edit = *Edit();
    edit.setValueType(valueType_);
    edit.setButtonKind(buttonKind_);
    edit.setMinValue(minValue_);
    edit.setMaxValue(maxValue_);
    edit.setIncrement(increment_);
}

void TxiSpinEditNode::HookControl() {
    ConnectNodeHandler(Edit(), &platform::SpinEdit::valueChanged, [this] { DoModify(); });
}

// ---- TxiDateTimeComboNode ---------------------------------------------------------------------

TxiDateTimeComboNode::TxiDateTimeComboNode(TxiBaseControlNode* parent)
    : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::DateTimeEdit>);
}

platform::DateTimeEdit* TxiDateTimeComboNode::Edit() const {
    return ControlAs<platform::DateTimeEdit>();
}

void TxiDateTimeComboNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    // An exact "time" selects a time; any other text, "Time" included, gives a date.
    kind_ =
        element.GetAttr(u"kind", u"date"_s) == u"time" ? DateTimeKind::Time : DateTimeKind::Date;
    // The format is read only for dates; a time node keeps the Short format.
    if (kind_ == DateTimeKind::Date)
        dateFormat_ = element.GetAttr(u"format", u"short"_s) == u"long" ? DateFormatKind::Long
                                                                        : DateFormatKind::Short;
    const QString& text = Default();
    if (text.isEmpty()) {
        defaultValue_ = 0;
    } else if (text == u"today" || text == u"now") {
        const QDateTime now = QDateTime::currentDateTime();
        defaultValue_ = platform::daysOf(now.date(), now.time());
    } else {
        // Any platform::Exception from the parse is turned into ExiParseError, carrying the
        // element's line and column.
        try {
            defaultValue_ =
                kind_ == DateTimeKind::Date ? ParseDefaultDate(text) : ParseDefaultTime(text);
        } catch (const platform::Exception&) {
            throw ExiParseError(u"Invalid default date/time"_s, element.line(), element.column());
        }
    }
}

TDateTime TxiDateTimeComboNode::ParseDefaultDate(const QString& text) {
    // A text of the wrong length, "2024" for example, gives 0 ("not selected") and no error.
    if (text.size() != 8)
        return 0;
    const int year = platform::strToInt(text.first(4));
    // Year from characters 0-3, month from 4-5, day from 6-7. A month of 13 or a day of 32 makes
    // the QDate invalid.
    const QDate date(year, platform::strToInt(text.sliced(4, 2)),
                     platform::strToInt(text.sliced(6, 2)));
    // No year before 1: date-time values begin there.
    if (!date.isValid() || year < 1)
        throw platform::EConvertError(u"'%1' is not a valid date"_s.arg(text));
    // A date with no time part, so the value falls at 00:00 of that day.
    return platform::daysOf(date);
}

TDateTime TxiDateTimeComboNode::ParseDefaultTime(const QString& text) {
    if (text.size() != 6)
        return 0;
    const QTime time(platform::strToInt(text.first(2)), platform::strToInt(text.sliced(2, 2)),
                     platform::strToInt(text.sliced(4, 2)));
    if (!time.isValid())
        throw platform::EConvertError(u"'%1' is not a valid time"_s.arg(text));
    // Placed on day zero, so only the fraction of a day carries the time.
    return platform::daysOf(platform::dateOfZero(), time);
}

void TxiDateTimeComboNode::LoadFromStorage(IxiStorage& storage) {
    // defaultValue_ was fixed in ReadAttributes, so "now" means the moment the description was
    // read, not the moment of loading.
    Edit()->setValue(storage.ReadDateTime(Name(), defaultValue_));
}

void TxiDateTimeComboNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteDateTime(Name(), Edit()->value());
}

void TxiDateTimeComboNode::AdjustControl(const TRect& area, bool stretchLast) {
    TxiLabeledControlNode::AdjustControl(area, stretchLast);
    platform::DateTimeEdit& edit = *Edit();
    edit.setKind(kind_);
    if (kind_ == DateTimeKind::Date)
        edit.setDateFormat(dateFormat_);
    // Applied again on every adjust; it is the text the control shows for the value 0.
    edit.setNullText(u"not selected"_s);
}

void TxiDateTimeComboNode::HookControl() {
    ConnectNodeHandler(Edit(), &platform::DateTimeEdit::valueChanged, [this] { DoModify(); });
}

// ---- TxiIPEditNode ----------------------------------------------------------------------------

TxiIPEditNode::TxiIPEditNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::IPAddressEdit>);
}

platform::IPAddressEdit* TxiIPEditNode::Edit() const {
    return ControlAs<platform::IPAddressEdit>();
}

void TxiIPEditNode::LoadFromStorage(IxiStorage& storage) {
    Edit()->setText(storage.ReadString(Name(), Default()));
}

void TxiIPEditNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Edit()->text());
}

void TxiIPEditNode::HookControl() {
    ConnectNodeHandler(Edit(), &platform::IPAddressEdit::textChanged, [this] { DoModify(); });
}

// ---- TxiHotkeyEditNode ------------------------------------------------------------------------

TxiHotkeyEditNode::TxiHotkeyEditNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<platform::HotKeyEdit>);
}

platform::HotKeyEdit* TxiHotkeyEditNode::Edit() const {
    return ControlAs<platform::HotKeyEdit>();
}

void TxiHotkeyEditNode::LoadFromStorage(IxiStorage& storage) {
    const std::int32_t value = storage.ReadInteger(Name(), DefaultHotKey(Default()));
    // Only the low 16 bits reach the control: a stored 0x12345 gives 0x2345.
    Edit()->setHotKey(static_cast<std::uint16_t>(static_cast<std::uint32_t>(value) & 0xFFFFu));
}

void TxiHotkeyEditNode::SaveToStorage(IxiStorage& storage) {
    // The 16-bit key is written as an integer, so LoadFromStorage reads it back unchanged.
    storage.WriteInteger(Name(), Edit()->hotKey());
}

void TxiHotkeyEditNode::HookControl() {
    ConnectNodeHandler(Edit(), &platform::HotKeyEdit::hotKeyChanged, [this] { DoModify(); });
}
