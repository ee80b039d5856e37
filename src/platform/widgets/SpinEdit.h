// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractSpinBox>
#include <QString>
#include <cstdint>
#include <optional>

namespace platform {

// How a spin edit enters and shows its number.
enum class SpinValueType : std::uint8_t {
    Integer = 0, // a whole number
    Float = 1,   // a real number, with the locale's decimal mark
    Hex = 2,     // a whole number in hexadecimal digits
};

// The look of a spin edit's buttons, kept as a setting of its own: the standard and the
// diagonal buttons are Qt's up and down arrows, the classic ones plus and minus.
enum class SpinButtonKind : std::uint8_t {
    Standard = 0,
    Diagonal = 1,
    Classic = 2,
};

// A number field with up and down buttons. Its value is a double; Integer and Hex hold
// whole numbers (a value is rounded half away from zero), Hex within +-2^53, where every
// whole number is exact. The value stays within minValue() and maxValue() unless both are
// 0; a whole number stays within them rounded inward, or is the nearest one when no whole
// number lies between them. Bounds that cross (as while one is set before the other) limit
// nothing, so that setting a new range bound by bound keeps a value that lies within it.
// Each button press, Up or Down key or wheel step adds or subtracts increment() (Page Up
// and Page Down ten of them).
//
// Texts: Integer "-12", Float "-1.25" with up to six decimals, Hex "FF" or "-1A" (typed in
// either letter case). While the user types, every complete number within the bounds
// becomes the value; when editing ends (Return, or the focus leaves) a number outside the
// bounds is brought within them and any other text gives way to the value again.
class SpinEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit SpinEdit(QWidget* parent = nullptr);

    SpinValueType valueType() const { return valueType_; }
    void setValueType(SpinValueType valueType);
    SpinButtonKind buttonKind() const { return buttonKind_; }
    void setButtonKind(SpinButtonKind buttonKind);
    double minValue() const { return minValue_; }
    void setMinValue(double minValue);
    double maxValue() const { return maxValue_; }
    void setMaxValue(double maxValue);
    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }
    // Whether the bounds apply: they do not when both are 0 or when they cross.
    bool isLimited() const { return (minValue_ != 0 || maxValue_ != 0) && minValue_ <= maxValue_; }

    double value() const { return value_; }
    // Takes the value as the value type and the bounds allow (NaN counts as 0).
    void setValue(double value);

    // The text the value is shown as.
    QString textFromValue(double value) const;
    // The number a complete text of the value type stands for, bounds aside.
    std::optional<double> valueFromText(const QString& text) const;

    void stepBy(int steps) override;
    QValidator::State validate(QString& input, int& position) const override;
    void fixup(QString& input) const override;

Q_SIGNALS:
    // The value changed, by the user or by a setter.
    void valueChanged(double value);

protected:
    StepEnabled stepEnabled() const override;
    // A new locale brings a new decimal mark.
    void changeEvent(QEvent* event) override;

private:
    // The value as the value type and the bounds make it.
    double bounded(double value) const;
    // The whole number that an Integer or Hex edit holds for a value within the bounds.
    double wholeNumberNear(double value) const;
    // Takes the value; rewrites the text unless the user is typing it.
    void takeValue(double value, bool showIt);
    void showValue();
    void takeTypedText();
    void commitText();

    SpinValueType valueType_ = SpinValueType::Integer;
    SpinButtonKind buttonKind_ = SpinButtonKind::Diagonal;
    double minValue_ = 0;
    double maxValue_ = 0;
    double increment_ = 1;
    double value_ = 0;
};

} // namespace platform
