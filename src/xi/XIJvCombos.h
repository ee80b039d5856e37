// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIControls.h"

#include <QString>
#include <optional>

namespace platform {
class ColorComboBox;
class DriveComboBox;
class FontComboBox;
} // namespace platform

// The three kinds whose list the system fills: volumes, colours and fonts. What a list
// offers is set by letters, each switching on one option wherever it occurs in the text
// (case matters; other characters are ignored). The description's letters are upper-cased
// when read; letters written as a property are taken as they are, and replace the whole
// set. All three store their value as text.

// "drivecombo": a mounted volume, stored as its mount point. "drives" picks the kinds
// listed: U unknown, R removable, F fixed, N network, C CD-ROM, M RAM disk (default "FNC";
// none of them lists fixed volumes). The default value "C" is the root volume.
class TxiDriveComboNode final : public TxiLabeledControlNode {
public:
    explicit TxiDriveComboNode(TxiBaseControlNode* parent);

    // The upper-cased "drives" letters.
    const QString& Drives() const { return drives_; }
    platform::DriveComboBox* Combo() const;

    // "drives": the listed kinds as letters, in the order U R F N C M.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // A stored text that is no listed mount point leaves the selection as it is.
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;

    void ApplyDrives(const QString& letters);

private:
    QString drives_;
    // The letters the list was last filled for: every layout pass places the node again,
    // and the volumes are read from the system only when other letters are applied.
    std::optional<QString> appliedDrives_;
};

// "colorcombo": a colour, stored as colour text ("clRed", "$00A0B0C0"). "options": T names,
// H hexadecimal values, R red-green-blue values beside the swatches, S adds the scheme
// colours, C a custom-colour entry (default "T"). The twenty fixed colours are always
// listed. The default value is "clBlack".
class TxiColorComboNode final : public TxiLabeledControlNode {
public:
    explicit TxiColorComboNode(TxiBaseControlNode* parent);

    // The upper-cased "options" letters.
    const QString& Options() const { return options_; }
    platform::ColorComboBox* Combo() const;

    // "options": the control's options as letters, in the order T H R S C.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // Throws platform::EConvertError for a text that is neither a colour name nor an
    // integer.
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;

    void ApplyColorOptions(const QString& letters);

private:
    QString options_;
};

// "fontcombo": an installed font family, stored as its name. "options": A Latin script
// only, T outline fonts only, F fixed pitch only, S scalable only; N, O (OEM fonts) and W
// (fonts shared by screen and printer) are kept but filter nothing on Linux. "device":
// S screen, P printer, PS both (default "S"); Linux lists the same fonts for each.
class TxiFontComboNode final : public TxiLabeledControlNode {
public:
    explicit TxiFontComboNode(TxiBaseControlNode* parent);

    // The upper-cased "options" and "device" letters.
    const QString& Options() const { return options_; }
    const QString& Device() const { return device_; }
    platform::FontComboBox* Combo() const;

    // "device": "S", "P" or "PS"; "options": the control's options as letters, in the order
    // A T F N O S W.
    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    // A name no listed family has leaves none selected; an empty one changes nothing.
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;

    void ApplyFontDevice(const QString& letters);
    void ApplyFontOptions(const QString& letters);

private:
    QString options_;
    QString device_;
};
