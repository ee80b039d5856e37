// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorCombo.h"

#include <QColorDialog>
#include <QPainter>
#include <QPixmap>
#include <QSignalBlocker>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The colour of each entry sits in Qt::UserRole, the role insertItem gives its user data, so
// indexOfColor finds it with findData.
constexpr int colorRole = Qt::UserRole;
constexpr int customRole = Qt::UserRole + 1;

std::optional<TColor> askWithColorDialog(TColor current, QWidget* parent) {
    const QColor chosen = QColorDialog::getColor(qColorOf(current, parent->palette()), parent);
    if (!chosen.isValid())
        return std::nullopt;
    return colorOfRgb(chosen);
}

// The name a user reads: the table name without its "cl", else the colour text.
QString displayName(TColor color) {
    const QString text = colorToString(color);
    return text.startsWith(u"cl") ? text.mid(2) : text;
}

} // namespace

// Swatches are twice as wide as high. The handler is connected before rebuild, but rebuild blocks
// signals, so building the list never reaches takeIndex.
ColorComboBox::ColorComboBox(QWidget* parent) : QComboBox(parent), picker_(askWithColorDialog) {
    const int swatchHeight = fontMetrics().height() - 2;
    setIconSize(QSize(swatchHeight * 2, swatchHeight));
    connect(this, &QComboBox::currentIndexChanged, this, &ColorComboBox::takeIndex);
    rebuild();
}

void ColorComboBox::setOptions(ColorOptions options) {
    // Layout passes apply the same options again and again; the list already holds them.
    if (options == options_)
        return;
    options_ = options;
    rebuild();
}

void ColorComboBox::setColorValue(TColor color) {
    // A colour the list lacks gets its own entry, placed just before "Custom..." when there is
    // one, else at the end.
    if (indexOfColor(color) < 0) {
        const int custom = customColorIndex();
        addColorEntry(color, custom < 0 ? count() : custom);
    }
    const bool changed = color != color_;
    color_ = color;
    selectCurrentColor();
    if (changed)
        Q_EMIT colorChanged();
}

int ColorComboBox::customColorIndex() const {
    return findData(true, customRole);
}

void ColorComboBox::rebuild() {
    // Blocked so that clearing and refilling never reach takeIndex and emit colorChanged.
    const QSignalBlocker blocker(this);
    clear();
    for (const ColorName& entry : colorNames()) {
        if ((options_.testFlag(coStdColors) && isRgbColor(entry.Value)) ||
            (options_.testFlag(coSysColors) && isSystemColor(entry.Value)))
            addColorEntry(entry.Value, count());
    }
    // The current colour is kept as a value even when the new options do not list it.
    if (indexOfColor(color_) < 0)
        addColorEntry(color_, count());
    if (options_.testFlag(coCustomColors)) {
        addItem(tr("Custom..."));
        setItemData(count() - 1, true, customRole);
    }
    selectCurrentColor();
}

void ColorComboBox::addColorEntry(TColor color, int index) {
    QPixmap swatch(iconSize());
    swatch.fill(Qt::transparent);
    QPainter painter(&swatch);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(qColorOf(color, palette()));
    // Shrunk by one pixel so the right and bottom edges of the outline fall inside the pixmap.
    painter.drawRect(swatch.rect().adjusted(0, 0, -1, -1));
    painter.end();
    // Inserting before the current entry moves the selection; the caller selects anew.
    const QSignalBlocker blocker(this);
    insertItem(index, QIcon(swatch), entryText(color), color);
    setItemData(index, colorToString(color), Qt::ToolTipRole);
}

QString ColorComboBox::entryText(TColor color) const {
    // System colours are resolved through the palette first, so their hex or RGB text shows the
    // colour drawn now. The low byte is red: clRed (0x0000FF) reads "0x0000ff" with coHex and
    // "(255,0,0)" with coRGB.
    const TColor rgb = colorOfRgb(qColorOf(color, palette()));
    if (options_.testFlag(coHex))
        return u"0x%1"_s.arg(rgb, 6, 16, QChar(u'0'));
    if (options_.testFlag(coRGB))
        return u"(%1,%2,%3)"_s.arg(rgb & 0xFF).arg((rgb >> 8) & 0xFF).arg((rgb >> 16) & 0xFF);
    if (options_.testFlag(coText))
        return displayName(color);
    return {};
}

int ColorComboBox::indexOfColor(TColor color) const {
    return findData(color, colorRole);
}

void ColorComboBox::selectCurrentColor() {
    const QSignalBlocker blocker(this);
    setCurrentIndex(indexOfColor(color_));
}

void ColorComboBox::takeIndex(int index) {
    if (index < 0)
        return;
    // The list has already moved to "Custom..." here; pickCustomColor puts it back.
    if (itemData(index, customRole).toBool()) {
        pickCustomColor();
        return;
    }
    const TColor color = itemData(index, colorRole).toInt();
    if (color == color_)
        return;
    color_ = color;
    Q_EMIT colorChanged();
}

void ColorComboBox::pickCustomColor() {
    // On cancel the combo still shows "Custom...", so the entry of the kept colour is selected
    // again without emitting colorChanged.
    if (const std::optional<TColor> chosen = picker_(color_, this))
        setColorValue(*chosen);
    else
        selectCurrentColor();
}

} // namespace platform
