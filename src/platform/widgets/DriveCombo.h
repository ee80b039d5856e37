// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/widgets/KeyedComboBox.h"
#include "platform/widgets/MountedVolumes.h"

#include <QString>

namespace platform {

// A drop-down list of the mounted volumes of some kinds, each shown by its mount point with
// an icon of its kind. Its value is the mount point of the selected volume; keyChanged()
// tells when another one is selected.
//
// Settings written for a system with drive letters name the system drive "C"; on Linux that
// is the root volume, so "C" (or "c") selects "/". No other letter means anything here: a
// text that is not the mount point of a listed volume leaves the selection as it is.
class DriveComboBox final : public KeyedComboBox {
    Q_OBJECT

public:
    // Lists the fixed volumes and selects the first, the root volume when it is listed.
    explicit DriveComboBox(QWidget* parent = nullptr);

    DriveTypes driveTypes() const { return driveTypes_; }
    // Lists the volumes of these kinds (fixed ones for an empty set) as mountedVolumes()
    // reports them now, keeping the selected volume when it is still listed, else
    // selecting the first.
    void setDriveTypes(DriveTypes types);

    // The mount point of the selected volume; empty when the list is empty.
    const QString& drive() const { return currentKey(); }
    void setDrive(const QString& drive);

private:
    void rebuild();

    DriveTypes driveTypes_ = dtFixed;
};

} // namespace platform
