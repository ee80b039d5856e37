// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFlags>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace platform {

// The kinds of volume a drive list can be asked for.
enum DriveType : unsigned {
    dtUnknown = 0x01,   // a file system whose kind cannot be told (FUSE and the like)
    dtRemovable = 0x02, // on a disk the kernel marks removable (USB sticks, card readers)
    dtFixed = 0x04,     // on any other disk, and the root of a container
    dtRemote = 0x08,    // a network file system
    dtCDROM = 0x10,     // an optical disc
    dtRamDisk = 0x20,   // a file system in memory (tmpfs, ramfs)
};
using DriveTypes = QFlags<DriveType>;
Q_DECLARE_OPERATORS_FOR_FLAGS(DriveTypes)

// A mounted file system that a user can keep files on. Linux has no drive letters: a
// volume is known by its mount point.
struct MountedVolume {
    QString MountPoint;
    QString FileSystem; // the kernel's type name, "ext4", "nfs4", "fuse.sshfs"...
    QString Device;     // what is mounted, "/dev/sdb1", "server:/export", "tmpfs"...
    DriveType Type = dtUnknown;

    bool operator==(const MountedVolume&) const = default;
};

// Whether a block device ("/dev/sdb1") lies on a disk the kernel marks removable.
using RemovableLookup = std::function<bool(const QString& device)>;

// The kind of volume a mount is, or nothing for the kernel's own pseudo file systems
// (proc, sysfs, cgroup, devpts...), which hold no user files:
//   tmpfs, ramfs                                  RAM disk
//   nfs, nfs4, cifs, smb3, smbfs, sshfs, fuse.sshfs, 9p, afs, ceph, glusterfs,
//   fuse.glusterfs, davfs, fuse.davfs2, ncpfs     network
//   iso9660, udf, or a device /dev/sr<n>         CD-ROM
//   another file system on a /dev device          removable when isRemovable says so,
//                                                 else fixed
//   overlay mounted at "/"                        fixed (the root of a container)
//   anything else                                 unknown
std::optional<DriveType> classifyMount(const QString& fileSystem, const QString& device,
                                       const QString& mountPoint,
                                       const RemovableLookup& isRemovable);

// The volumes listed in a /proc/<pid>/mountinfo text, sorted by mount point, with their
// escaped characters ("\040" for a blank) decoded. Left out: pseudo file systems; bind
// mounts of a part of a file system (a root other than "/", save a btrfs subvolume, which
// is a volume of its own); and a mount hidden by a later one on the same mount point.
// Malformed lines are skipped.
std::vector<MountedVolume> parseMountInfo(QStringView text, const RemovableLookup& isRemovable);

// Reads /sys/class/block/<device name>/removable, of the whole disk for a partition.
bool isRemovableBlockDevice(const QString& device);

// The volumes of this process's mount namespace (/proc/self/mountinfo), or what the
// innermost MountedVolumesOverride gives.
std::vector<MountedVolume> mountedVolumes();

// Makes mountedVolumes() report the given volumes while it lives, so that what lists
// volumes can be checked without the machine's real mounts. Overrides nest.
class MountedVolumesOverride {
public:
    explicit MountedVolumesOverride(std::vector<MountedVolume> volumes);
    ~MountedVolumesOverride();
    MountedVolumesOverride(const MountedVolumesOverride&) = delete;
    MountedVolumesOverride& operator=(const MountedVolumesOverride&) = delete;

private:
    std::optional<std::vector<MountedVolume>> previous_;
};

} // namespace platform
