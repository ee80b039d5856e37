// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/ColorText.h"

#include <QComboBox>
#include <QFlags>
#include <functional>
#include <optional>

namespace platform {

// What a colour list offers and how its entries read.
enum ColorOption : unsigned {
    coText = 0x01,         // the colour's name beside its swatch
    coHex = 0x02,          // "0x" and six hexadecimal digits of the value instead of the name
    coRGB = 0x04,          // "(red,green,blue)" instead of the name; coHex wins over it
    coStdColors = 0x08,    // the twenty fixed colours
    coSysColors = 0x10,    // the thirty colours of the desktop's scheme
    coCustomColors = 0x20, // a last entry that opens a colour dialog
};
using ColorOptions = QFlags<ColorOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(ColorOptions)

// Asks the user for a colour, starting from current; nothing when the user cancels.
using ColorPicker = std::function<std::optional<TColor>(TColor current, QWidget* parent)>;

// A drop-down list of colours, each drawn as a swatch with an optional text. Its value is
// one colour, which it always keeps: a colour the options do not list gets an entry of its
// own, before the custom-colour entry.
class ColorComboBox final : public QComboBox {
    Q_OBJECT

public:
    // Offers the fixed colours with their names, and holds black.
    explicit ColorComboBox(QWidget* parent = nullptr);

    ColorOptions options() const { return options_; }
    // Refills the list from other options, keeping the current colour; the options already
    // applied leave the list as it is.
    void setOptions(ColorOptions options);

    TColor colorValue() const { return color_; }
    void setColorValue(TColor color);

    // Replaces the colour dialog the custom-colour entry opens (by default Qt's own).
    void setColorPicker(ColorPicker picker) { picker_ = std::move(picker); }
    // The index of the custom-colour entry, -1 without one.
    int customColorIndex() const;

Q_SIGNALS:
    // The current colour changed, by the user or through setColorValue().
    void colorChanged();

private:
    void rebuild();
    void addColorEntry(TColor color, int index);
    QString entryText(TColor color) const;
    int indexOfColor(TColor color) const;
    void selectCurrentColor();
    void takeIndex(int index);
    void pickCustomColor();

    ColorOptions options_ = ColorOptions(coText) | coStdColors;
    TColor color_ = clBlack;
    ColorPicker picker_;
};

} // namespace platform
