// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MountedVolumes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <map>

using namespace Qt::StringLiterals;

namespace platform {

namespace {

// The kernel's own file systems: views of processes, devices, controls and the like.
const QStringList pseudoFileSystems{
    u"proc"_s,      u"sysfs"_s,   u"cgroup"_s,     u"cgroup2"_s,    u"devpts"_s,      u"devtmpfs"_s,
    u"mqueue"_s,    u"debugfs"_s, u"tracefs"_s,    u"securityfs"_s, u"pstore"_s,      u"bpf"_s,
    u"configfs"_s,  u"fusectl"_s, u"hugetlbfs"_s,  u"autofs"_s,     u"binfmt_misc"_s, u"efivarfs"_s,
    u"selinuxfs"_s, u"nsfs"_s,    u"rpc_pipefs"_s, u"nfsd"_s,
};

// These are classified as dtRamDisk.
const QStringList ramFileSystems{u"tmpfs"_s, u"ramfs"_s};

const QStringList networkFileSystems{
    u"nfs"_s,       u"nfs4"_s,           u"cifs"_s,  u"smb3"_s,        u"smbfs"_s,
    u"sshfs"_s,     u"fuse.sshfs"_s,     u"9p"_s,    u"afs"_s,         u"ceph"_s,
    u"glusterfs"_s, u"fuse.glusterfs"_s, u"davfs"_s, u"fuse.davfs2"_s, u"ncpfs"_s,
};

const QStringList opticalFileSystems{u"iso9660"_s, u"udf"_s};

// Matches "/dev/sr0", "/dev/sr12" and "/dev/cdrom", whatever file system the device holds.
bool isOpticalDevice(const QString& device) {
    static const QRegularExpression pattern(u"^/dev/(sr\\d+|cdrom)$"_s);
    return pattern.match(device).hasMatch();
}

// mountinfo writes a blank, tab, line break or backslash in a path as "\" and three octal
// digits.
QString decodeEscapes(QStringView field) {
    // For example, "\040" becomes a blank. A backslash not followed by three octal digits stays as
    // it is, because toInt in base 8 fails on 8, 9 or other characters.
    QString decoded;
    decoded.reserve(field.size());
    for (qsizetype position = 0; position < field.size(); ++position) {
        const QStringView octal = field.mid(position + 1, 3);
        bool isOctal = field[position] == u'\\' && octal.size() == 3;
        const int code = isOctal ? octal.toInt(&isOctal, 8) : 0;
        if (isOctal) {
            decoded.append(QChar(code));
            position += 3;
        } else {
            decoded.append(field[position]);
        }
    }
    return decoded;
}

// The subvolume a btrfs mount shows ("subvol=/@home"), empty for other file systems.
QString subvolumeOf(QStringView superOptions) {
    // Example: "rw,subvol=/@home" gives "/@home"; 7 is the length of "subvol=".
    for (QStringView option : superOptions.split(u','))
        if (option.startsWith(u"subvol="))
            return option.mid(7).toString();
    return {};
}

struct MountLine {
    QString Root;
    QString MountPoint;
    QString FileSystem;
    QString Device;
    QString Subvolume;
};

// "id parent major:minor root mount-point options [optional fields...] - type source
// super-options"
std::optional<MountLine> parseLine(QStringView line) {
    // Escaping keeps blanks out of paths, so splitting at blanks gives whole fields: 3 is the root
    // and 4 the mount point.
    const QList<QStringView> fields = line.split(u' ', Qt::SkipEmptyParts);
    const auto separator = std::find(fields.begin(), fields.end(), u"-");
    constexpr qsizetype fieldsBeforeSeparator = 6;
    // The "-" must follow at least the six fixed fields, and type and source must follow it; the
    // super options may be missing.
    if (separator - fields.begin() < fieldsBeforeSeparator || fields.end() - separator < 3)
        return std::nullopt;
    return MountLine{decodeEscapes(fields[3]), decodeEscapes(fields[4]),
                     decodeEscapes(separator[1]), decodeEscapes(separator[2]),
                     separator + 3 == fields.end() ? QString() : subvolumeOf(separator[3])};
}

bool isPartOfAFileSystem(const MountLine& mount) {
    // A root inside the file system marks a bind of a directory and is skipped. The exception is a
    // btrfs subvolume mount, whose root equals its "subvol=".
    return mount.Root != u"/" && mount.Root != mount.Subvolume;
}

// While this holds a list, mountedVolumes returns that list instead of reading /proc.
std::optional<std::vector<MountedVolume>>& volumesOverride() {
    static std::optional<std::vector<MountedVolume>> volumes;
    return volumes;
}

QString readFirstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A "removable" file reads "1" or "0"; a file that cannot be opened gives empty text.
    return QString::fromLatin1(file.readLine()).trimmed();
}

} // namespace

std::optional<DriveType> classifyMount(const QString& fileSystem, const QString& device,
                                       const QString& mountPoint,
                                       const RemovableLookup& isRemovable) {
    // The order matters. Kernel file systems are dropped first, and optical media are tested
    // before "/dev/", so "/dev/sr0" is a CD-ROM, never removable.
    if (pseudoFileSystems.contains(fileSystem))
        return std::nullopt;
    if (ramFileSystems.contains(fileSystem))
        return dtRamDisk;
    if (networkFileSystems.contains(fileSystem))
        return dtRemote;
    if (opticalFileSystems.contains(fileSystem) || isOpticalDevice(device))
        return dtCDROM;
    // The removable lookup runs only for device paths under /dev.
    if (device.startsWith(u"/dev/"))
        return isRemovable(device) ? dtRemovable : dtFixed;
    // ZFS names its datasets "pool/dataset" rather than by a device.
    if ((fileSystem == u"overlay" && mountPoint == u"/") || fileSystem == u"zfs")
        return dtFixed;
    // Other sources outside /dev, such as an unlisted FUSE file system, end here.
    return dtUnknown;
}

std::vector<MountedVolume> parseMountInfo(QStringView text, const RemovableLookup& isRemovable) {
    // Keyed by mount point, so the result comes out sorted by path.
    std::map<QString, MountedVolume> byMountPoint; // sorted; a later mount replaces an earlier
    for (QStringView line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const std::optional<MountLine> mount = parseLine(line);
        // Unparsable lines and mounts of a directory within a file system add nothing and remove
        // nothing.
        if (!mount || isPartOfAFileSystem(*mount))
            continue;
        const std::optional<DriveType> type =
            classifyMount(mount->FileSystem, mount->Device, mount->MountPoint, isRemovable);
        if (!type) {
            // mountinfo lists mounts in mount order, so a kernel file system mounted over a path
            // hides the volume seen there before.
            byMountPoint.erase(mount->MountPoint);
            continue;
        }
        // Likewise a later mount over the same path replaces the earlier one.
        byMountPoint.insert_or_assign(
            mount->MountPoint,
            MountedVolume{mount->MountPoint, mount->FileSystem, mount->Device, *type});
    }
    std::vector<MountedVolume> volumes;
    volumes.reserve(byMountPoint.size());
    for (auto& entry : byMountPoint)
        volumes.push_back(std::move(entry.second));
    return volumes;
}

bool isRemovableBlockDevice(const QString& device) {
    // Resolving links turns a name such as one under /dev/disk/by-uuid into the kernel name, e.g.
    // "sda1". A path that does not exist gives an empty name.
    const QString name = QFileInfo(QFileInfo(device).canonicalFilePath()).fileName();
    if (name.isEmpty())
        return false;
    // The /sys/class/block entry of a partition resolves inside its disk's directory. cdUp moves
    // from "sda1" to "sda", where the "removable" flag is kept.
    QDir disk(QFileInfo(u"/sys/class/block/"_s + name).canonicalFilePath());
    if (disk.exists(u"partition"_s))
        disk.cdUp();
    // A missing flag file reads as empty, which counts as fixed.
    return readFirstLine(disk.filePath(u"removable"_s)) == u"1";
}

std::vector<MountedVolume> mountedVolumes() {
    if (volumesOverride())
        return *volumesOverride();
    QFile file(u"/proc/self/mountinfo"_s);
    // An unreadable mountinfo gives no volumes rather than an error.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parseMountInfo(QString::fromUtf8(file.readAll()), isRemovableBlockDevice);
}

MountedVolumesOverride::MountedVolumesOverride(std::vector<MountedVolume> volumes)
    : previous_(volumesOverride()) {
    volumesOverride() = std::move(volumes);
}

MountedVolumesOverride::~MountedVolumesOverride() {
    volumesOverride() = std::move(previous_);
}

} // namespace platform
