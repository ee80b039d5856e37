// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/DateTimeEdit.h"
#include "platform/widgets/SpinEdit.h"
#include "xi/XIControls.h"

#include <QString>

namespace platform {
class HotKeyEdit;
class IPAddressEdit;
} // namespace platform

// ---- Spin edit --------------------------------------------------------------------------------

// "spinedit": a number with up and down buttons, stored with ReadFloat / WriteFloat.
// "type" is "integer", "float" or "hex" in any letter case (another value is refused, as
// it would silently give an integer); "minvalue", "maxvalue" (no limit when both are 0; an
// integer's fractional bounds are rounded inward) and "increment" are numbers; "button"
// exactly "classic" gives plus and minus buttons, else the diagonal ones (up and down
// arrows); "default" is read with platform::tolerantStrToFloat and never fails.
class TxiSpinEditNode final : public TxiLabeledControlNode {
public:
    explicit TxiSpinEditNode(TxiBaseControlNode* parent);

    double MinValue() const { return minValue_; }
    double MaxValue() const { return maxValue_; }
    double Increment() const { return increment_; }
    platform::SpinValueType ValueType() const { return valueType_; }
    platform::SpinButtonKind ButtonKind() const { return buttonKind_; }
    platform::SpinEdit* Edit() const;

    // "type" ("integer", "float", "hex"), "minvalue", "maxvalue", "increment" and "button"
    // ("diagonal", "classic"; empty for the standard buttons): the control's settings.
    QVariant GetProperty(const QString& name) const override;
    // The same properties, changed on the control only. A "type" or "button" it does not
    // know changes nothing; a number that is none throws platform::EConvertError (empty
    // text is 0, as the node's storage hands a written 0 on as empty text).
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;

private:
    double minValue_ = 0;
    double maxValue_ = 0;
    double increment_ = 1;
    platform::SpinValueType valueType_ = platform::SpinValueType::Integer;
    platform::SpinButtonKind buttonKind_ = platform::SpinButtonKind::Diagonal;
};

// ---- Date-time combo --------------------------------------------------------------------------

// "datetimecombo": a date with a drop-down calendar, or with kind="time" a time of day,
// stored with ReadDateTime / WriteDateTime; 0 is "not selected". format="long" gives the
// locale's long date format. "default" is empty (0), "today" or "now" (the moment the
// description is read), or YYYYMMDD for a date and HHMMSS for a time; any other length
// gives 0, and a text of the right length that is no valid date or time throws
// ExiParseError "Invalid default date/time".
class TxiDateTimeComboNode final : public TxiLabeledControlNode {
public:
    explicit TxiDateTimeComboNode(TxiBaseControlNode* parent);

    platform::DateFormatKind DateFormat() const { return dateFormat_; }
    TDateTime DefaultValue() const { return defaultValue_; }
    platform::DateTimeKind Kind() const { return kind_; }
    platform::DateTimeEdit* Edit() const;

    void ReadAttributes(const platform::XmlNode& element) override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;

    // YYYYMMDD as a date at 00:00; 0 for a text of another length. Throws
    // platform::EConvertError for parts that are no integers or no date.
    static TDateTime ParseDefaultDate(const QString& text);
    // HHMMSS as a time of day on day 0; 0 for a text of another length. Throws
    // platform::EConvertError for parts that are no integers or no time.
    static TDateTime ParseDefaultTime(const QString& text);

private:
    platform::DateFormatKind dateFormat_ = platform::DateFormatKind::Short;
    TDateTime defaultValue_ = 0;
    platform::DateTimeKind kind_ = platform::DateTimeKind::Date;
};

// ---- IP address and hot-key edits -------------------------------------------------------------

// "ipedit": an IPv4 address in four number fields, stored as "%d.%d.%d.%d" text with
// ReadString / WriteString; a field left blank is stored as empty text and shown blank.
class TxiIPEditNode final : public TxiLabeledControlNode {
public:
    explicit TxiIPEditNode(TxiBaseControlNode* parent);

    platform::IPAddressEdit* Edit() const;

    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void HookControl() override;
};

// "hotkeyedit": a key combination, stored with ReadInteger / WriteInteger in the form of
// platform/VirtualKeys.h. "default" is that integer, read with
// platform::tolerantStrToFloat and truncated; a stored value keeps its low 16 bits.
class TxiHotkeyEditNode final : public TxiLabeledControlNode {
public:
    explicit TxiHotkeyEditNode(TxiBaseControlNode* parent);

    platform::HotKeyEdit* Edit() const;

    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void HookControl() override;
};
