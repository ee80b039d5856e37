// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/KeyedComboBox.h"

#include <QFlags>
#include <QString>
#include <QStringList>

namespace platform {

// Where the listed fonts are to be used.
enum class FontDevice { fdScreen, fdPrinter, fdBoth };

// Which installed fonts a font list offers.
enum FontOption : unsigned {
    foAnsiOnly = 0x01,       // fonts that cover the Latin script
    foTrueTypeOnly = 0x02,   // outline fonts
    foFixedPitchOnly = 0x04, // fonts whose characters are all equally wide
    foNoOEMFonts = 0x08,     // kept, but filters nothing (see FontCombo.cpp)
    foOEMFontsOnly = 0x10,   // kept, but filters nothing
    foScalableOnly = 0x20,   // fonts that scale to any size
    foWysiWyg = 0x40,        // kept, but filters nothing
};
using FontOptions = QFlags<FontOption>;
Q_DECLARE_OPERATORS_FOR_FLAGS(FontOptions)

// The font families installed for this application that pass the options' filters, sorted.
QStringList fontFamilies(FontOptions options);

// A drop-down list of installed font families. Its value is the selected family's name,
// empty while nothing is selected; keyChanged() tells when it changes.
class FontComboBox final : public KeyedComboBox {
    Q_OBJECT

public:
    // Lists every installed family and selects none.
    explicit FontComboBox(QWidget* parent = nullptr);

    FontDevice device() const { return device_; }
    // Kept and read back only: on Linux the same fonts serve screen and printer, so every
    // device lists the same families.
    void setDevice(FontDevice device);
    FontOptions options() const { return options_; }
    // Refills the list with the families that pass other options, keeping the selected
    // family when it is still listed, else leaving none selected. The same options again
    // leave the list as it is.
    void setOptions(FontOptions options);

    const QString& fontName() const { return currentKey(); }
    // Selects the listed family of that name in any letter case, or none when no listed
    // family has it; an empty name changes nothing.
    void setFontName(const QString& name);

private:
    void rebuild();

    FontDevice device_ = FontDevice::fdScreen;
    FontOptions options_;
};

} // namespace platform
