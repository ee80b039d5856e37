// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorText.h"

#include "platform/base/NumberText.h"

#include <QPalette>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

constexpr TColor systemColor(int index) {
    return systemColorBase | index;
}

// A role of the current palette, in one of its colour groups.
struct PaletteColor {
    QPalette::ColorGroup Group;
    QPalette::ColorRole Role;
};

// Which palette colour stands in for each scheme colour index, by the part the colour plays
// on the desktop the indexes come from. Linux desktops have no caption, border, desktop or
// menu-bar colours of their own: captions take the selection colours (active and inactive
// window), borders and menus the window colours, 3-D edges the bevel shades.
constexpr std::array<PaletteColor, 31> paletteColorOfIndex{{
    {QPalette::Active, QPalette::Button},            //  0 scroll bar
    {QPalette::Active, QPalette::Dark},              //  1 desktop background
    {QPalette::Active, QPalette::Highlight},         //  2 active caption
    {QPalette::Inactive, QPalette::Highlight},       //  3 inactive caption
    {QPalette::Active, QPalette::Window},            //  4 menu
    {QPalette::Active, QPalette::Base},              //  5 window (input background)
    {QPalette::Active, QPalette::Shadow},            //  6 window frame
    {QPalette::Active, QPalette::WindowText},        //  7 menu text
    {QPalette::Active, QPalette::Text},              //  8 window text (input text)
    {QPalette::Active, QPalette::HighlightedText},   //  9 caption text
    {QPalette::Active, QPalette::Window},            // 10 active border
    {QPalette::Inactive, QPalette::Window},          // 11 inactive border
    {QPalette::Active, QPalette::Mid},               // 12 application work space
    {QPalette::Active, QPalette::Highlight},         // 13 highlight
    {QPalette::Active, QPalette::HighlightedText},   // 14 highlight text
    {QPalette::Active, QPalette::Button},            // 15 button face
    {QPalette::Active, QPalette::Dark},              // 16 button shadow
    {QPalette::Disabled, QPalette::Text},            // 17 grey (disabled) text
    {QPalette::Active, QPalette::ButtonText},        // 18 button text
    {QPalette::Inactive, QPalette::HighlightedText}, // 19 inactive caption text
    {QPalette::Active, QPalette::Light},             // 20 button highlight
    {QPalette::Active, QPalette::Shadow},            // 21 3-D dark shadow
    {QPalette::Active, QPalette::Midlight},          // 22 3-D light
    {QPalette::Active, QPalette::ToolTipText},       // 23 info (tool tip) text
    {QPalette::Active, QPalette::ToolTipBase},       // 24 info background
    {QPalette::Active, QPalette::NoRole},            // 25 no such colour
    {QPalette::Active, QPalette::Link},              // 26 hot-tracked item
    {QPalette::Active, QPalette::Highlight},         // 27 active caption gradient
    {QPalette::Inactive, QPalette::Highlight},       // 28 inactive caption gradient
    {QPalette::Active, QPalette::Highlight},         // 29 menu highlight
    {QPalette::Active, QPalette::Window},            // 30 menu bar
}};

const ColorName* findByValue(TColor color) {
    const auto& names = colorNames();
    const auto found = std::find_if(names.begin(), names.end(), [color](const ColorName& entry) {
        return entry.Value == color;
    });
    return found == names.end() ? nullptr : &*found;
}

const ColorName* findByName(const QString& text) {
    const auto& names = colorNames();
    const auto found = std::find_if(names.begin(), names.end(), [&text](const ColorName& entry) {
        return text.compare(entry.Name, Qt::CaseInsensitive) == 0;
    });
    return found == names.end() ? nullptr : &*found;
}

QColor systemQColor(TColor color, const QPalette& palette) {
    const auto index = static_cast<std::size_t>(color & 0xFFFFFF);
    if (index >= paletteColorOfIndex.size() || paletteColorOfIndex[index].Role == QPalette::NoRole)
        return Qt::black;
    const PaletteColor& stand = paletteColorOfIndex[index];
    return palette.color(stand.Group, stand.Role);
}

} // namespace

const std::array<ColorName, 52>& colorNames() {
    static constexpr std::array<ColorName, 52> names{{
        {"clBlack"_L1, 0x000000},
        {"clMaroon"_L1, 0x000080},
        {"clGreen"_L1, 0x008000},
        {"clOlive"_L1, 0x008080},
        {"clNavy"_L1, 0x800000},
        {"clPurple"_L1, 0x800080},
        {"clTeal"_L1, 0x808000},
        {"clGray"_L1, 0x808080},
        {"clSilver"_L1, 0xC0C0C0},
        {"clRed"_L1, 0x0000FF},
        {"clLime"_L1, 0x00FF00},
        {"clYellow"_L1, 0x00FFFF},
        {"clBlue"_L1, 0xFF0000},
        {"clFuchsia"_L1, 0xFF00FF},
        {"clAqua"_L1, 0xFFFF00},
        {"clWhite"_L1, 0xFFFFFF},
        {"clMoneyGreen"_L1, 0xC0DCC0},
        {"clSkyBlue"_L1, 0xF0CAA6},
        {"clCream"_L1, 0xF0FBFF},
        {"clMedGray"_L1, 0xA4A0A0},
        {"clActiveBorder"_L1, systemColor(10)},
        {"clActiveCaption"_L1, systemColor(2)},
        {"clAppWorkSpace"_L1, systemColor(12)},
        {"clBackground"_L1, systemColor(1)},
        {"clBtnFace"_L1, systemColor(15)},
        {"clBtnHighlight"_L1, systemColor(20)},
        {"clBtnShadow"_L1, systemColor(16)},
        {"clBtnText"_L1, systemColor(18)},
        {"clCaptionText"_L1, systemColor(9)},
        {"clDefault"_L1, clDefault},
        {"clGradientActiveCaption"_L1, systemColor(27)},
        {"clGradientInactiveCaption"_L1, systemColor(28)},
        {"clGrayText"_L1, systemColor(17)},
        {"clHighlight"_L1, systemColor(13)},
        {"clHighlightText"_L1, systemColor(14)},
        {"clHotLight"_L1, systemColor(26)},
        {"clInactiveBorder"_L1, systemColor(11)},
        {"clInactiveCaption"_L1, systemColor(3)},
        {"clInactiveCaptionText"_L1, systemColor(19)},
        {"clInfoBk"_L1, systemColor(24)},
        {"clInfoText"_L1, systemColor(23)},
        {"clMenu"_L1, systemColor(4)},
        {"clMenuBar"_L1, systemColor(30)},
        {"clMenuHighlight"_L1, systemColor(29)},
        {"clMenuText"_L1, systemColor(7)},
        {"clNone"_L1, clNone},
        {"clScrollBar"_L1, systemColor(0)},
        {"cl3DDkShadow"_L1, systemColor(21)},
        {"cl3DLight"_L1, systemColor(22)},
        {"clWindow"_L1, systemColor(5)},
        {"clWindowFrame"_L1, systemColor(6)},
        {"clWindowText"_L1, systemColor(8)},
    }};
    return names;
}

bool isRgbColor(TColor color) {
    return (static_cast<std::uint32_t>(color) & 0xFF000000U) == 0;
}

bool isSystemColor(TColor color) {
    return (static_cast<std::uint32_t>(color) & 0xFF000000U) == 0xFF000000U;
}

QString colorToString(TColor color) {
    if (const ColorName* entry = findByValue(color))
        return entry->Name;
    return u"$"_s + u"%1"_s.arg(static_cast<std::uint32_t>(color), 8, 16, QChar(u'0')).toUpper();
}

TColor stringToColor(const QString& text) {
    if (const ColorName* entry = findByName(text))
        return entry->Value;
    return strToInt(text);
}

QColor qColorOf(TColor color, const QPalette& palette) {
    if (color == clNone)
        return Qt::transparent;
    if (color == clDefault)
        return palette.color(QPalette::Active, QPalette::Base);
    if (isSystemColor(color))
        return systemQColor(color, palette);
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

TColor colorOfRgb(const QColor& color) {
    const QRgb rgb = color.rgb();
    return qRed(rgb) | (qGreen(rgb) << 8) | (qBlue(rgb) << 16);
}

} // namespace platform
