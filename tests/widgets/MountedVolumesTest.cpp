// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MountedVolumes.h"

#include "support/TestNames.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace platform {
// Readable volumes in test failures; found by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const MountedVolume& volume, std::ostream* out) {
    *out << "{" << volume.MountPoint.toStdString() << ", " << volume.FileSystem.toStdString()
         << ", " << volume.Device.toStdString() << ", " << volume.Type << "}";
}
} // namespace platform

using platform::DriveType;
using platform::MountedVolume;

namespace {

// Devices on disks the kernel marks removable, for the lookup seam.
bool OnUsbStick(const QString& device) {
    // Answers the removable lookup in these tests: only devices starting with /dev/sdb count as
    // removable, so /dev/sdb1 classifies as dtRemovable while /dev/sda2, /dev/sda3 and /dev/sdc1
    // stay dtFixed.
    return device.startsWith(u"/dev/sdb");
}

// The fields are Latin-1 C strings that become QString at the call; type is what classifyMount
// must return for this mount.
struct MountCase {
    const char* fileSystem;
    const char* device;
    const char* mountPoint;
    std::optional<DriveType> type; // nothing: not a volume
};

// Lets a failing case show as its mount line.
void PrintTo(const MountCase& mount, std::ostream* out) {
    *out << mount.fileSystem << " " << mount.device << " on " << mount.mountPoint;
}

class ClassifyMountTest : public ::testing::TestWithParam<MountCase> {};

TEST_P(ClassifyMountTest, TellsTheKindOfVolumeByFileSystemAndDevice) {
    const MountCase& mount = GetParam();
    // classifyMount gets the file system, device and mount point together with the lookup, so any
    // one of them can decide a case.
    EXPECT_EQ(platform::classifyMount(QString::fromLatin1(mount.fileSystem),
                                      QString::fromLatin1(mount.device),
                                      QString::fromLatin1(mount.mountPoint), OnUsbStick),
              mount.type);
}

// Pseudo file systems give no volume at all, tmpfs and ramfs are RAM disks, and network and 9p
// shares are remote. The device can outweigh the file system: vfat on /dev/sr0 is a CD-ROM, while
// vfat on /dev/sdb1 is removable through OnUsbStick. The mount point counts too: overlay at / is
// fixed, but the same overlay under a container storage path is unknown.
INSTANTIATE_TEST_SUITE_P(
    Mounts, ClassifyMountTest,
    ::testing::Values(
        MountCase{"proc", "proc", "/proc", std::nullopt},
        MountCase{"sysfs", "sysfs", "/sys", std::nullopt},
        MountCase{"cgroup2", "cgroup2", "/sys/fs/cgroup", std::nullopt},
        MountCase{"devpts", "devpts", "/dev/pts", std::nullopt},
        MountCase{"devtmpfs", "udev", "/dev", std::nullopt},
        MountCase{"mqueue", "mqueue", "/dev/mqueue", std::nullopt},
        MountCase{"tmpfs", "tmpfs", "/run", platform::dtRamDisk},
        MountCase{"ramfs", "none", "/mnt/ram", platform::dtRamDisk},
        MountCase{"nfs4", "nas:/export", "/mnt/nas", platform::dtRemote},
        MountCase{"cifs", "//server/share", "/mnt/share", platform::dtRemote},
        MountCase{"smb3", "//server/share", "/mnt/smb", platform::dtRemote},
        MountCase{"fuse.sshfs", "me@host:", "/mnt/host", platform::dtRemote},
        MountCase{"9p", "drvfs", "/mnt/c", platform::dtRemote},
        MountCase{"iso9660", "/dev/sr0", "/media/cdrom", platform::dtCDROM},
        MountCase{"udf", "/dev/sr1", "/media/dvd", platform::dtCDROM},
        MountCase{"vfat", "/dev/sr0", "/media/disc", platform::dtCDROM},
        MountCase{"vfat", "/dev/sdb1", "/media/stick", platform::dtRemovable},
        MountCase{"ext4", "/dev/sda2", "/", platform::dtFixed},
        MountCase{"btrfs", "/dev/nvme0n1p2", "/home", platform::dtFixed},
        MountCase{"ext4", "/dev/mapper/vg-root", "/", platform::dtFixed},
        MountCase{"overlay", "overlay", "/", platform::dtFixed},
        MountCase{"overlay", "overlay", "/var/lib/docker/overlay2/x/merged", platform::dtUnknown},
        MountCase{"zfs", "rpool/home", "/home", platform::dtFixed},
        MountCase{"fuse.gvfsd-fuse", "gvfsd-fuse", "/run/user/1000/gvfs", platform::dtUnknown}),
    testsupport::caseName);

// A mount table as a desktop machine has it, with the kinds of line that must be left out.
const QString machineMountInfo =
    uR"(22 28 0:21 / /sys rw,nosuid,nodev,noexec,relatime shared:7 - sysfs sysfs rw
23 28 0:22 / /proc rw,nosuid,nodev,noexec,relatime shared:12 - proc proc rw
28 1 8:2 / / rw,relatime shared:1 - ext4 /dev/sda2 rw,errors=remount-ro
29 28 0:25 / /run rw,nosuid,nodev,noexec,relatime shared:5 - tmpfs tmpfs rw,size=1634612k
30 28 8:3 /@home /home rw,relatime shared:30 - btrfs /dev/sda3 rw,space_cache,subvolid=257,subvol=/@home
31 28 8:2 /srv/shared /export rw,relatime shared:1 - ext4 /dev/sda2 rw
32 28 8:17 / /media/me/My\040Stick rw,nosuid,nodev,relatime shared:40 master:9 - vfat /dev/sdb1 rw,fmask=0022
33 28 0:50 / /mnt/nas rw,relatime shared:41 - nfs4 nas:/export rw,vers=4.2
34 28 11:0 / /media/me/Disc rw,nosuid,nodev,relatime shared:42 - iso9660 /dev/sr0 ro
35 33 0:51 / /mnt/nas rw,relatime shared:43 - cifs //nas/share rw
36 28 0:52 / /mnt/back\134slash rw - ext4 /dev/sdc1 rw
this line is not a mount
37 28 0:53 / /mnt/short rw -
)"_s;

// Of the thirteen lines, sysfs and proc are dropped, and so are the line that is not a mount and
// the /mnt/short line that ends at its separator. /export, though ext4 on /dev/sda2, is absent
// while / on that same device is listed. The escapes \040 and \134 come back as a space and a
// backslash, and the result is ordered by mount point rather than by line.
TEST(ParseMountInfoTest, ListsTheVolumesSortedByMountPoint) {
    const std::vector<MountedVolume> expected{
        {u"/"_s, u"ext4"_s, u"/dev/sda2"_s, platform::dtFixed},
        {u"/home"_s, u"btrfs"_s, u"/dev/sda3"_s, platform::dtFixed},
        {u"/media/me/Disc"_s, u"iso9660"_s, u"/dev/sr0"_s, platform::dtCDROM},
        {u"/media/me/My Stick"_s, u"vfat"_s, u"/dev/sdb1"_s, platform::dtRemovable},
        {u"/mnt/back\\slash"_s, u"ext4"_s, u"/dev/sdc1"_s, platform::dtFixed},
        // The share mounted later over the same point hides the first one.
        {u"/mnt/nas"_s, u"cifs"_s, u"//nas/share"_s, platform::dtRemote},
        {u"/run"_s, u"tmpfs"_s, u"tmpfs"_s, platform::dtRamDisk},
    };
    // Vector equality, so the order and all four fields of each volume must match.
    EXPECT_EQ(platform::parseMountInfo(machineMountInfo, OnUsbStick), expected);
}

// Only / (overlay, fixed) and /dev (tmpfs, RAM disk) remain: proc is no volume, and the /etc/hosts
// line, whose root is a single file, is not listed.
TEST(ParseMountInfoTest, AContainerRootIsAFixedVolumeAndItsFileBindMountsAreNot) {
    const QString containerMountInfo =
        uR"(600 500 0:60 / / rw,relatime - overlay overlay rw,lowerdir=/l,upperdir=/u,workdir=/w
601 600 0:63 / /proc rw,nosuid,nodev,noexec,relatime - proc proc rw
602 600 0:64 / /dev rw,nosuid - tmpfs tmpfs rw,size=65536k,mode=755
610 600 254:1 /var/lib/docker/containers/abc/hosts /etc/hosts rw,relatime - ext4 /dev/vda1 rw
)"_s;
    const std::vector<MountedVolume> expected{
        {u"/"_s, u"overlay"_s, u"overlay"_s, platform::dtFixed},
        {u"/dev"_s, u"tmpfs"_s, u"tmpfs"_s, platform::dtRamDisk},
    };
    EXPECT_EQ(platform::parseMountInfo(containerMountInfo, OnUsbStick), expected);
}

TEST(ParseMountInfoTest, APseudoFileSystemMountedOverAVolumeHidesIt) {
    const QString text = u"1 0 8:1 / /data rw - ext4 /dev/sda1 rw\n"
                         u"2 1 0:5 / /data rw - proc proc rw\n"_s;
    // The later proc line replaces the ext4 one at /data rather than being skipped, and proc is no
    // volume, so nothing is left.
    EXPECT_TRUE(platform::parseMountInfo(text, OnUsbStick).empty());
}

// The lookup is asked about each /dev/sd* device and nothing else: not about tmpfs, not about the
// network shares and not about the optical /dev/sr0.
TEST(ParseMountInfoTest, AsksTheRemovableLookupAboutBlockDevicesOnly) {
    QStringList asked;
    const auto lookup = [&asked](const QString& device) {
        asked.append(device);
        return false;
    };
    platform::parseMountInfo(machineMountInfo, lookup);
    // /dev/sda2 is on two lines and the order of asking is not under test, so duplicates are
    // removed and the list is sorted before comparing.
    asked.removeDuplicates();
    asked.sort();
    EXPECT_EQ(asked, (QStringList{u"/dev/sda2"_s, u"/dev/sda3"_s, u"/dev/sdb1"_s, u"/dev/sdc1"_s}));
}

TEST(MountedVolumesTest, ThisMachineHasARootVolume) {
    const std::vector<MountedVolume> volumes = platform::mountedVolumes();
    const auto root = std::find_if(volumes.begin(), volumes.end(), [](const MountedVolume& volume) {
        return volume.MountPoint == u"/";
    });
    ASSERT_NE(root, volumes.end());
    // Either fixed or removable is accepted, because the kind depends on the disk of the machine
    // running the test; the file system is printed on failure.
    EXPECT_TRUE(root->Type == platform::dtFixed || root->Type == platform::dtRemovable)
        << root->FileSystem.toStdString();
}

TEST(MountedVolumesTest, AnUnknownDeviceIsNotRemovable) {
    // A path with no device behind it and the empty path must both give false rather than fail.
    EXPECT_FALSE(platform::isRemovableBlockDevice(u"/dev/no-such-device"_s));
    EXPECT_FALSE(platform::isRemovableBlockDevice(QString()));
}

// MountedVolumesOverride works by scope: while one lives, mountedVolumes returns its list, and
// when it ends, whatever was in force when it began comes back, whether the real list or an outer
// override.
TEST(MountedVolumesTest, OverridesNestAndRestoreWhatTheyFound) {
    const std::vector<MountedVolume> real = platform::mountedVolumes();
    const std::vector<MountedVolume> outerVolumes{{u"/outer"_s, u"ext4"_s, u"/dev/x"_s}};
    {
        platform::MountedVolumesOverride outer(outerVolumes);
        {
            // An empty list must override too rather than fall through to the outer one.
            platform::MountedVolumesOverride inner({});
            EXPECT_TRUE(platform::mountedVolumes().empty());
        }
        EXPECT_EQ(platform::mountedVolumes(), outerVolumes);
    }
    EXPECT_EQ(platform::mountedVolumes(), real);
}

} // namespace
