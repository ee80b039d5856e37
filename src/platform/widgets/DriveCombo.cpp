// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/DriveCombo.h"

#include <QStyle>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// Kinds without their own icon, fixed ones included, get the hard-disk icon.
QStyle::StandardPixmap iconOf(DriveType type) {
    switch (type) {
    case dtRemovable:
        return QStyle::SP_DriveFDIcon;
    case dtRemote:
        return QStyle::SP_DriveNetIcon;
    case dtCDROM:
        return QStyle::SP_DriveCDIcon;
    default:
        return QStyle::SP_DriveHDIcon;
    }
}

// The system drive of settings written with drive letters is the root volume here.
QString mountPointOf(const QString& drive) {
    // Only a bare "C" in either case maps to the root; any other text, "C:" included, is searched
    // for as it stands.
    return drive.compare(u"C", Qt::CaseInsensitive) == 0 ? u"/"_s : drive;
}

} // namespace

DriveComboBox::DriveComboBox(QWidget* parent) : KeyedComboBox(parent) {
    rebuild();
}

void DriveComboBox::setDriveTypes(DriveTypes types) {
    // An empty set would list nothing, so it falls back to fixed volumes.
    driveTypes_ = types ? types : DriveTypes(dtFixed);
    rebuild();
}

void DriveComboBox::setDrive(const QString& drive) {
    // Items keep their mount point as item data, so this matches the mapped text against it; no
    // match leaves the selection unchanged.
    const int index = findData(mountPointOf(drive));
    if (index >= 0)
        selectIndex(index);
}

void DriveComboBox::rebuild() {
    refill(
        [this] {
            for (const MountedVolume& volume : mountedVolumes()) {
                if (!driveTypes_.testFlag(volume.Type))
                    continue;
                addItem(style()->standardIcon(iconOf(volume.Type)), volume.MountPoint,
                        volume.MountPoint);
                // The tooltip of the item just added names its device and file system, for example
                // "/dev/sda1 (ext4)".
                setItemData(count() - 1, u"%1 (%2)"_s.arg(volume.Device, volume.FileSystem),
                            Qt::ToolTipRole);
            }
        },
        0);
}

} // namespace platform
