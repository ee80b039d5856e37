// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/FontCombo.h"

#include <QFontDatabase>

namespace platform {

namespace {

// What the options ask of a family. The letters for OEM fonts (N, O) and for fonts shared
// by screen and printer (W) name kinds of font Linux does not have: there are no console
// code-page fonts apart from the others, and fontconfig serves the printer the same fonts
// as the screen. Those options are kept and read back, but leave every family in.
bool passes(const QString& family, FontOptions options) {
    if (QFontDatabase::isPrivateFamily(family))
        return false;
    if (options.testFlag(foFixedPitchOnly) && !QFontDatabase::isFixedPitch(family))
        return false;
    if (options.testFlag(foScalableOnly) && !QFontDatabase::isScalable(family))
        return false;
    // TrueType fonts are outline fonts; Qt tells outline fonts by their smooth scaling.
    if (options.testFlag(foTrueTypeOnly) && !QFontDatabase::isSmoothlyScalable(family))
        return false;
    // The ANSI character set is the Western one: a font of the Latin script.
    if (options.testFlag(foAnsiOnly) &&
        !QFontDatabase::writingSystems(family).contains(QFontDatabase::Latin))
        return false;
    return true;
}

} // namespace

QStringList fontFamilies(FontOptions options) {
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (passes(family, options))
            families.append(family);
    families.sort(Qt::CaseInsensitive);
    return families;
}

FontComboBox::FontComboBox(QWidget* parent) : KeyedComboBox(parent) {
    rebuild();
}

void FontComboBox::setDevice(FontDevice device) {
    // Screen and printer share their fonts here, so the device leaves the list as it is.
    device_ = device;
}

void FontComboBox::setOptions(FontOptions options) {
    // Layout passes apply the same options again and again; the list already holds them.
    if (options == options_)
        return;
    options_ = options;
    rebuild();
}

void FontComboBox::setFontName(const QString& name) {
    if (!name.isEmpty())
        selectIndex(findData(name, Qt::UserRole, Qt::MatchFixedString));
}

void FontComboBox::rebuild() {
    refill(
        [this] {
            for (const QString& family : fontFamilies(options_))
                addItem(family, family);
        },
        -1);
}

} // namespace platform
