// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/SpinEdit.h"

#include "platform/base/Exception.h"
#include "platform/base/NumberText.h"

#include <QEvent>
#include <QLineEdit>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Floats show at most six fractional digits, trailing zeros trimmed: 2.5 gives "2.500000" and then
// "2.5"; 3.0 gives "3." and then "3".
constexpr int floatDecimals = 6;
// 2^53: every whole number up to it is exact in a double and in a 64-bit integer.
constexpr double hexLimit = 9007199254740992.0;
// bounded() clamps infinities to this finite range.
constexpr double largest = std::numeric_limits<double>::max();

// The magnitude goes through qint64, which wholeNumberNear's clamp to hexLimit keeps in range; the
// sign is put in front, so -255 gives "-FF".
QString hexText(double wholeNumber) {
    const QString digits = QString::number(static_cast<qint64>(std::fabs(wholeNumber)), 16);
    return (wholeNumber < 0 ? u"-"_s : QString()) + digits.toUpper();
}

QString floatText(double value) {
    QString text = QString::number(value, 'f', floatDecimals);
    while (text.endsWith(u'0'))
        text.chop(1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text;
}

} // namespace

// textEdited fires only for the user's typing, and takeTypedText takes the value without rewriting
// the text under the cursor. editingFinished then commits and reformats.
SpinEdit::SpinEdit(QWidget* parent) : QAbstractSpinBox(parent) {
    setButtonKind(buttonKind_);
    connect(lineEdit(), &QLineEdit::textEdited, this, [this] { takeTypedText(); });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { commitText(); });
    showValue();
}

// Each setter runs the held value through takeValue again, so a new type or bound reshapes,
// reshows and possibly reports it.
void SpinEdit::setValueType(SpinValueType valueType) {
    valueType_ = valueType;
    takeValue(value_, true);
}

void SpinEdit::setButtonKind(SpinButtonKind buttonKind) {
    buttonKind_ = buttonKind;
    setButtonSymbols(buttonKind == SpinButtonKind::Classic ? PlusMinus : UpDownArrows);
}

void SpinEdit::setMinValue(double minValue) {
    minValue_ = minValue;
    takeValue(value_, true);
}

void SpinEdit::setMaxValue(double maxValue) {
    maxValue_ = maxValue;
    takeValue(value_, true);
}

void SpinEdit::setValue(double value) {
    takeValue(value, true);
}

QString SpinEdit::textFromValue(double value) const {
    switch (valueType_) {
    case SpinValueType::Float:
        return floatText(value).replace(u'.', locale().decimalPoint());
    case SpinValueType::Hex:
        return hexText(value);
    case SpinValueType::Integer:
        break;
    }
    // Integer values are written with no fractional digits.
    return QString::number(value, 'f', 0);
}

std::optional<double> SpinEdit::valueFromText(const QString& text) const {
    const QString trimmed = text.trimmed();
    static const QRegularExpression integerShape(u"^-?[0-9]+$"_s);
    static const QRegularExpression hexShape(u"^(-?)([0-9A-Fa-f]+)$"_s);
    switch (valueType_) {
    case SpinValueType::Integer:
        if (!integerShape.match(trimmed).hasMatch())
            return std::nullopt;
        return strToFloat(trimmed);
    case SpinValueType::Hex: {
        const QRegularExpressionMatch match = hexShape.match(trimmed);
        bool ok = false;
        // toLongLong clears ok on overflow as well as on bad digits, so too many hex digits give
        // nullopt.
        const qint64 magnitude = match.hasMatch() ? match.captured(2).toLongLong(&ok, 16) : 0;
        if (!ok)
            return std::nullopt;
        return match.captured(1).isEmpty() ? double(magnitude) : -double(magnitude);
    }
    case SpinValueType::Float:
        break;
    }
    // The pattern is built on each call because the locale's decimal mark can change at run time.
    const QString mark = locale().decimalPoint();
    const QRegularExpression floatShape(
        u"^-?[0-9]*(%1[0-9]*)?$"_s.arg(QRegularExpression::escape(mark)));
    QString number = trimmed;
    number.replace(mark, u"."_s);
    // The shape is checked on the text as typed, with the locale's mark, while parsing uses the
    // "." copy. Requiring a digit rejects "-" or a lone mark. In a locale whose mark is ",", the
    // text ",5" becomes ".5" and then "0.5".
    if (!floatShape.match(trimmed).hasMatch() || !number.contains(QRegularExpression(u"[0-9]"_s)))
        return std::nullopt;
    // A missing side of the decimal mark counts as 0.
    number.replace(u"-."_s, u"-0."_s);
    if (number.startsWith(u'.'))
        number.prepend(u'0');
    if (number.endsWith(u'.'))
        number.append(u'0');
    try {
        return strToFloat(number);
    } catch (const EConvertError&) {
        return std::nullopt; // beyond a double's range
    }
}

void SpinEdit::stepBy(int steps) {
    // The stepped value goes through bounded(), so stepping past a bound stops at it.
    takeValue(value_ + steps * increment_, true);
    selectAll();
}

QValidator::State SpinEdit::validate(QString& input, int& /*position*/) const {
    const QString trimmed = input.trimmed();
    // A number outside the bounds is Intermediate, not Invalid, so typing can go on; fixup then
    // pulls it back inside the bounds.
    if (const std::optional<double> number = valueFromText(trimmed))
        return bounded(*number) == *number ? QValidator::Acceptable : QValidator::Intermediate;
    // What may still become a number: a sign, a decimal mark, hexadecimal digits too many.
    const QString mark = valueType_ == SpinValueType::Float ? locale().decimalPoint() : QString();
    const bool beginning = trimmed.isEmpty() || trimmed == u"-" ||
                           (!mark.isEmpty() && (trimmed == mark || trimmed == u'-' + mark));
    static const QRegularExpression hexDigits(u"^-?[0-9A-Fa-f]+$"_s);
    const bool tooLong = valueType_ == SpinValueType::Hex && hexDigits.match(trimmed).hasMatch();
    return beginning || tooLong ? QValidator::Intermediate : QValidator::Invalid;
}

// Text that is no number at all is replaced with the current value.
void SpinEdit::fixup(QString& input) const {
    const std::optional<double> number = valueFromText(input);
    input = textFromValue(number ? bounded(*number) : value_);
}

// The bounds are compared as bounded() shapes them, because whole-number types round them inward
// and the held value could never reach the raw bound.
QAbstractSpinBox::StepEnabled SpinEdit::stepEnabled() const {
    if (isReadOnly())
        return StepNone;
    if (!isLimited())
        return StepUpEnabled | StepDownEnabled;
    StepEnabled enabled = StepNone;
    if (value_ < bounded(maxValue_))
        enabled |= StepUpEnabled;
    if (value_ > bounded(minValue_))
        enabled |= StepDownEnabled;
    return enabled;
}

void SpinEdit::changeEvent(QEvent* event) {
    QAbstractSpinBox::changeEvent(event);
    if (event->type() == QEvent::LocaleChange)
        showValue();
}

// NaN becomes 0. Example for Integer with bounds 0.5 to 2.5 and value 3: the clamp gives 2.5, and
// wholeNumberNear rounds it to 3 and clamps to [1, 2], giving 2.
double SpinEdit::bounded(double value) const {
    double result = std::isnan(value) ? 0 : std::clamp(value, -largest, largest);
    if (isLimited())
        result = std::clamp(result, minValue_, maxValue_);
    if (valueType_ != SpinValueType::Float)
        result = wholeNumberNear(result);
    // No "-0".
    return result + 0.0;
}

// A fractional bound is no whole number, and rounding a value within the bounds may leave
// them (1.6 within a bound of 1.7 gives 2): the whole number is kept between the bounds
// rounded inward. When no whole number lies between them, the one nearest to the value is
// kept. Either way the result rounds to itself, so a saved value loads unchanged.
double SpinEdit::wholeNumberNear(double value) const {
    // Example: with bounds 1.2 and 1.7, lowest is 2 and highest is 1, so no clamp applies and a
    // value of 1.6 stays at its rounding, 2.
    double result = std::round(value);
    const double lowest = std::ceil(minValue_);
    const double highest = std::floor(maxValue_);
    if (isLimited() && lowest <= highest)
        result = std::clamp(result, lowest, highest);
    // The clamp to hexLimit keeps every hex value exact and within the qint64 cast in hexText.
    if (valueType_ == SpinValueType::Hex)
        result = std::clamp(result, -hexLimit, hexLimit);
    return result;
}

// showIt is false while the user types or commits, so their text is not overwritten mid-edit.
// valueChanged fires only when the bounded value really differs.
void SpinEdit::takeValue(double value, bool showIt) {
    const double taken = bounded(value);
    const bool changed = taken != value_;
    value_ = taken;
    if (showIt)
        showValue();
    if (changed)
        Q_EMIT valueChanged(value_);
}

void SpinEdit::showValue() {
    lineEdit()->setText(textFromValue(value_));
}

void SpinEdit::takeTypedText() {
    QString text = lineEdit()->text();
    int position = lineEdit()->cursorPosition();
    // Only Acceptable text, a number already inside the bounds, updates the value; Intermediate
    // text leaves it as it was.
    if (validate(text, position) == QValidator::Acceptable)
        takeValue(*valueFromText(text), false);
}

void SpinEdit::commitText() {
    if (const std::optional<double> number = valueFromText(lineEdit()->text()))
        takeValue(*number, false);
    // The text is always rewritten from the value, so unparseable or out-of-range text falls back
    // to the bounded value's usual form.
    showValue();
}

} // namespace platform
