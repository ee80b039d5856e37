// SPDX-License-Identifier: GPL-3.0-or-later
#include "../xi/ModalDialogDriver.h"
#include "platform/widgets/ColorCombo.h"
#include "platform/widgets/DriveCombo.h"
#include "platform/widgets/FontCombo.h"

#include <QColorDialog>
#include <QFontDatabase>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using platform::TColor;

namespace {

// Collects the item texts in order so that a whole list can be compared in one assertion.
QStringList ItemTexts(const QComboBox& combo) {
    QStringList texts;
    for (int index = 0; index < combo.count(); ++index)
        texts.append(combo.itemText(index));
    return texts;
}

// ---- Colour combo -----------------------------------------------------------------------------

constexpr TColor clRed = 0x0000FF;
// Matches no named colour: it is written as $00563412 below.
constexpr TColor unnamed = 0x563412;

// The default combo lists the 20 fixed colours, each shown by its name without the "cl" prefix.
// Black at index 0 is the current colour, and entries carry a colour icon.
TEST(ColorComboTest, StartsWithTheNamedFixedColoursAndBlack) {
    platform::ColorComboBox combo;
    ASSERT_EQ(combo.count(), 20);
    EXPECT_EQ(combo.itemText(0), u"Black");
    EXPECT_EQ(combo.itemText(9), u"Red");
    EXPECT_EQ(combo.itemText(19), u"MedGray");
    EXPECT_EQ(combo.colorValue(), platform::clBlack);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_FALSE(combo.itemIcon(0).isNull());
}

// Each option set is OR-ed with coStdColors so red stays listed, and findData finds red by its
// value. The cases show that coRGB wins over coText, coHex wins over coRGB, hex is lower-case with
// six digits, and no text option leaves the text empty.
TEST(ColorComboTest, TheOptionsSayWhatAnEntryReads) {
    const struct {
        platform::ColorOptions options;
        QString redText;
    } cases[] = {
        {platform::coText, u"Red"_s},
        {platform::coHex, u"0x0000ff"_s},
        {platform::coRGB, u"(255,0,0)"_s},
        {platform::ColorOptions(platform::coText) | platform::coRGB, u"(255,0,0)"_s},
        {platform::ColorOptions(platform::coHex) | platform::coRGB, u"0x0000ff"_s},
        {{}, QString()},
    };
    platform::ColorComboBox combo;
    for (const auto& example : cases) {
        combo.setOptions(example.options | platform::coStdColors);
        EXPECT_EQ(combo.itemText(combo.findData(clRed)), example.redText)
            << example.options.toInt();
    }
}

// coSysColors alone gives 31 entries: 30 scheme colours plus an entry for black, the current
// colour, which is not among them. Standard plus system gives 50, since black is already listed.
// The custom entry adds 1 and is always last; customColorIndex is -1 without it. Every refill
// keeps black current.
TEST(ColorComboTest, TheOptionsSayWhichColoursAreListed) {
    const struct {
        platform::ColorOptions options;
        int count;
        bool custom;
    } cases[] = {
        {platform::coStdColors, 20, false},
        {platform::coSysColors, 31, false}, // the scheme colours and black, the current one
        {platform::ColorOptions(platform::coStdColors) | platform::coSysColors, 50, false},
        {platform::ColorOptions(platform::coStdColors) | platform::coCustomColors, 21, true},
        {platform::coCustomColors, 2, true},
    };
    platform::ColorComboBox combo;
    for (const auto& example : cases) {
        combo.setOptions(example.options);
        EXPECT_EQ(combo.count(), example.count) << example.options.toInt();
        EXPECT_EQ(combo.customColorIndex(), example.custom ? combo.count() - 1 : -1);
        EXPECT_EQ(combo.colorValue(), platform::clBlack);
        EXPECT_EQ(combo.currentData().toInt(), platform::clBlack);
    }
}

// The unlisted colour is inserted at index 20, which pushes the custom entry to 21. It is shown in
// colorToString form because of coText. Setting the same colour again adds no entry and reports no
// second change.
TEST(ColorComboTest, AnUnlistedColourGetsAnEntryBeforeTheCustomOne) {
    platform::ColorComboBox combo;
    combo.setOptions(platform::ColorOptions(platform::coText) | platform::coStdColors |
                     platform::coCustomColors);
    int changes = 0;
    QObject::connect(&combo, &platform::ColorComboBox::colorChanged, [&changes] { ++changes; });
    combo.setColorValue(unnamed);
    EXPECT_EQ(combo.colorValue(), unnamed);
    EXPECT_EQ(combo.currentIndex(), 20);
    EXPECT_EQ(combo.currentText(), u"$00563412");
    EXPECT_EQ(combo.customColorIndex(), 21);
    combo.setColorValue(unnamed);
    EXPECT_EQ(combo.count(), 22);
    EXPECT_EQ(changes, 1);
}

// A refill with different options keeps the current unlisted colour, now shown in hex, and emits
// no colorChanged.
TEST(ColorComboTest, RefillingKeepsTheColourWithoutReportingAChange) {
    platform::ColorComboBox combo;
    combo.setColorValue(unnamed);
    int changes = 0;
    QObject::connect(&combo, &platform::ColorComboBox::colorChanged, [&changes] { ++changes; });
    combo.setOptions(platform::ColorOptions(platform::coHex) | platform::coSysColors);
    EXPECT_EQ(combo.colorValue(), unnamed);
    EXPECT_EQ(combo.currentText(), u"0x563412");
    // An entry added for a colour that is no longer current goes with the refill.
    combo.setColorValue(platform::systemColorBase | 5);
    combo.setOptions(platform::coStdColors);
    EXPECT_EQ(combo.findData(unnamed), -1);
    EXPECT_EQ(combo.count(), 21);
    EXPECT_EQ(changes, 1);
}

// Picking an entry, as a user would, updates colorValue and reports exactly once.
TEST(ColorComboTest, ChoosingAnEntryChangesTheColour) {
    platform::ColorComboBox combo;
    int changes = 0;
    QObject::connect(&combo, &platform::ColorComboBox::colorChanged, [&changes] { ++changes; });
    combo.setCurrentIndex(combo.findData(clRed));
    EXPECT_EQ(combo.colorValue(), clRed);
    EXPECT_EQ(changes, 1);
}

// Selecting the custom entry calls the injected picker once, passing the current colour. A picked
// colour becomes current, even one already listed such as clRed. An empty optional leaves black
// current and reports nothing. In every case currentData matches colorValue and the custom entry
// stays last.
TEST(ColorComboTest, TheCustomEntryTakesThePickedColourOrGoesBack) {
    for (const std::optional<TColor> picked :
         {std::optional<TColor>(unnamed), std::optional<TColor>(clRed), std::optional<TColor>()}) {
        platform::ColorComboBox combo;
        combo.setOptions(platform::ColorOptions(platform::coStdColors) | platform::coCustomColors);
        combo.setColorValue(platform::clBlack);
        TColor offered = -1;
        int asked = 0;
        combo.setColorPicker([&](TColor current, QWidget*) {
            offered = current;
            ++asked;
            return picked;
        });
        int changes = 0;
        QObject::connect(&combo, &platform::ColorComboBox::colorChanged, [&changes] { ++changes; });
        combo.setCurrentIndex(combo.customColorIndex());
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(offered, platform::clBlack);
        EXPECT_EQ(combo.colorValue(), picked.value_or(platform::clBlack));
        EXPECT_EQ(combo.currentData().toInt(), combo.colorValue());
        EXPECT_EQ(changes, picked ? 1 : 0);
        EXPECT_EQ(combo.customColorIndex(), combo.count() - 1);
    }
}

TEST(ColorComboTest, TheCustomEntryOpensTheColourDialogByDefault) {
    platform::ColorComboBox combo;
    combo.setOptions(platform::ColorOptions(platform::coStdColors) | platform::coCustomColors);
    combo.setColorValue(clRed);
    QColor offered;
    // With no picker set, the custom entry runs a modal QColorDialog. The driver records the
    // colour the dialog was offered, then accepts 0x12, 0x34, 0x56.
    const auto driver = xitest::WhenModalShown<QColorDialog>([&](QColorDialog& dialog) {
        offered = dialog.currentColor();
        dialog.setCurrentColor(QColor(0x12, 0x34, 0x56));
        dialog.accept();
    });
    combo.setCurrentIndex(combo.customColorIndex());
    EXPECT_EQ(offered, QColor(255, 0, 0));
    // The chosen QColor comes back in the same byte order as colorOfRgb: red is the low byte, so
    // 0x563412.
    EXPECT_EQ(combo.colorValue(), unnamed);
}

// ---- Drive combo ------------------------------------------------------------------------------

class DriveComboTest : public ::testing::Test {
protected:
    // Stands in for the mounted volumes. It is declared before combo_, so it is constructed first
    // and combo_ fills its list from these seven entries.
    platform::MountedVolumesOverride volumes_{{
        {u"/"_s, u"ext4"_s, u"/dev/sda2"_s, platform::dtFixed},
        {u"/data"_s, u"xfs"_s, u"/dev/sda3"_s, platform::dtFixed},
        {u"/media/cd"_s, u"iso9660"_s, u"/dev/sr0"_s, platform::dtCDROM},
        {u"/media/stick"_s, u"vfat"_s, u"/dev/sdb1"_s, platform::dtRemovable},
        {u"/mnt/gvfs"_s, u"fuse.gvfsd-fuse"_s, u"gvfsd-fuse"_s, platform::dtUnknown},
        {u"/mnt/nas"_s, u"nfs4"_s, u"nas:/x"_s, platform::dtRemote},
        {u"/run"_s, u"tmpfs"_s, u"tmpfs"_s, platform::dtRamDisk},
    }};
    platform::DriveComboBox combo_;
};

// Only dtFixed is listed by default, and the first entry, the root, is selected.
TEST_F(DriveComboTest, StartsWithTheFixedVolumesAndTheRootSelected) {
    EXPECT_EQ(ItemTexts(combo_), (QStringList{u"/"_s, u"/data"_s}));
    EXPECT_EQ(combo_.drive(), u"/");
    EXPECT_EQ(combo_.driveTypes(), platform::DriveTypes(platform::dtFixed));
}

// Entries keep the order of the volume list. Empty DriveTypes lists the fixed volumes.
TEST_F(DriveComboTest, ListsTheVolumesOfTheChosenKinds) {
    using platform::DriveTypes;
    const struct {
        DriveTypes types;
        QStringList listed;
    } cases[] = {
        {DriveTypes(platform::dtFixed) | platform::dtRemote | platform::dtCDROM,
         {u"/"_s, u"/data"_s, u"/media/cd"_s, u"/mnt/nas"_s}},
        {DriveTypes(platform::dtRemovable) | platform::dtRamDisk, {u"/media/stick"_s, u"/run"_s}},
        {DriveTypes(platform::dtUnknown), {u"/mnt/gvfs"_s}},
        {DriveTypes(), {u"/"_s, u"/data"_s}},
    };
    for (const auto& example : cases) {
        combo_.setDriveTypes(example.types);
        EXPECT_EQ(ItemTexts(combo_), example.listed) << example.types.toInt();
    }
    // After the empty set the combo reports dtFixed as its types.
    EXPECT_EQ(combo_.driveTypes(), DriveTypes(platform::dtFixed));
}

// Each case first resets to /data, so an unchanged selection shows as /data. Only an exact mount
// point or "C" in either case selects: "D", "C:", an empty string, wrong case and an unlisted /run
// all change nothing.
TEST_F(DriveComboTest, SelectsByMountPointAndTakesCForTheRoot) {
    combo_.setDriveTypes(platform::DriveTypes(platform::dtFixed) | platform::dtRemote);
    const struct {
        QString drive;
        QString selected; // starting from /data
    } cases[] = {
        {u"/mnt/nas"_s, u"/mnt/nas"_s}, {u"C"_s, u"/"_s},        {u"c"_s, u"/"_s},
        {u"D"_s, u"/data"_s},           {QString(), u"/data"_s}, {u"/DATA"_s, u"/data"_s},
        {u"/run"_s, u"/data"_s},        {u"C:"_s, u"/data"_s},
    };
    for (const auto& example : cases) {
        combo_.setDrive(u"/data"_s);
        combo_.setDrive(example.drive);
        EXPECT_EQ(combo_.drive(), example.selected) << example.drive.toStdString();
    }
}

// /mnt/nas is still listed after the first refill, so it stays selected with no keyChanged. The
// second refill drops it, so the first entry, /run, is taken and one change is reported.
TEST_F(DriveComboTest, RefillingKeepsAListedVolumeElseTakesTheFirst) {
    combo_.setDriveTypes(platform::DriveTypes(platform::dtFixed) | platform::dtRemote);
    combo_.setDrive(u"/mnt/nas"_s);
    int changes = 0;
    QObject::connect(&combo_, &platform::KeyedComboBox::keyChanged, [&changes] { ++changes; });
    combo_.setDriveTypes(platform::DriveTypes(platform::dtRemote) | platform::dtRamDisk);
    EXPECT_EQ(combo_.drive(), u"/mnt/nas");
    EXPECT_EQ(changes, 0);
    combo_.setDriveTypes(platform::dtRamDisk);
    EXPECT_EQ(combo_.drive(), u"/run");
    EXPECT_EQ(changes, 1);
}

TEST_F(DriveComboTest, WithoutVolumesOfTheKindNothingIsSelected) {
    // An empty override in this scope; the refill below finds no volumes.
    platform::MountedVolumesOverride none({});
    combo_.setDriveTypes(platform::dtFixed);
    EXPECT_EQ(combo_.count(), 0);
    EXPECT_TRUE(combo_.drive().isEmpty());
}

// Choosing index 1 reports one change. Setting the drive that is already current reports nothing.
TEST_F(DriveComboTest, ChoosingAnEntryIsReported) {
    int changes = 0;
    QObject::connect(&combo_, &platform::KeyedComboBox::keyChanged, [&changes] { ++changes; });
    combo_.setCurrentIndex(1);
    EXPECT_EQ(combo_.drive(), u"/data");
    combo_.setDrive(u"/data"_s);
    EXPECT_EQ(changes, 1);
}

// ---- Font combo -------------------------------------------------------------------------------

QStringList InstalledFamilies(const std::function<bool(const QString&)>& keep) {
    // Builds the expected list straight from QFontDatabase: skip private families, apply the
    // filter, then sort ignoring case. fontFamilies must give this same order.
    QStringList families;
    for (const QString& family : QFontDatabase::families())
        if (!QFontDatabase::isPrivateFamily(family) && keep(family))
            families.append(family);
    families.sort(Qt::CaseInsensitive);
    return families;
}

TEST(FontFamiliesTest, WithoutOptionsListsEveryInstalledFamily) {
    const QStringList all = platform::fontFamilies({});
    ASSERT_FALSE(all.isEmpty());
    EXPECT_EQ(all, InstalledFamilies([](const QString&) { return true; }));
}

// Each option maps to one QFontDatabase check: foTrueTypeOnly to isSmoothlyScalable and foAnsiOnly
// to the Latin writing system. Combined options must all hold. The OEM and WysiWyg options filter
// nothing.
TEST(FontFamiliesTest, FiltersOnWhatQtKnowsOfEachFamily) {
    using platform::FontOptions;
    const struct {
        FontOptions options;
        std::function<bool(const QString&)> keep;
    } cases[] = {
        {platform::foFixedPitchOnly,
         [](const QString& f) { return QFontDatabase::isFixedPitch(f); }},
        {platform::foScalableOnly, [](const QString& f) { return QFontDatabase::isScalable(f); }},
        {platform::foTrueTypeOnly,
         [](const QString& f) { return QFontDatabase::isSmoothlyScalable(f); }},
        {platform::foAnsiOnly,
         [](const QString& f) {
             return QFontDatabase::writingSystems(f).contains(QFontDatabase::Latin);
         }},
        {FontOptions(platform::foFixedPitchOnly) | platform::foAnsiOnly,
         [](const QString& f) {
             return QFontDatabase::isFixedPitch(f) &&
                    QFontDatabase::writingSystems(f).contains(QFontDatabase::Latin);
         }},
        // Linux has no OEM fonts and gives the printer the screen's fonts.
        {FontOptions(platform::foNoOEMFonts) | platform::foOEMFontsOnly | platform::foWysiWyg,
         [](const QString&) { return true; }},
    };
    for (const auto& example : cases)
        EXPECT_EQ(platform::fontFamilies(example.options), InstalledFamilies(example.keep))
            << example.options.toInt();
}

// Checks membership family by family. It is skipped where every font, or none, is fixed-pitch,
// since then the filter shows nothing.
TEST(FontFamiliesTest, FixedPitchLeavesOutTheProportionalFamilies) {
    const QStringList fixed = platform::fontFamilies(platform::foFixedPitchOnly);
    const QStringList all = platform::fontFamilies({});
    if (fixed.isEmpty() || fixed.size() == all.size())
        GTEST_SKIP() << "this machine needs fixed and proportional fonts for the check";
    for (const QString& family : all)
        EXPECT_EQ(fixed.contains(family), QFontDatabase::isFixedPitch(family))
            << family.toStdString();
}

class FontComboTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp stops the test, so the tests below may rely on family_ naming the first
    // listed family.
    void SetUp() override {
        ASSERT_FALSE(combo_.count() == 0) << "no fonts installed";
        family_ = combo_.itemText(0);
    }

    platform::FontComboBox combo_;
    QString family_;
};

TEST_F(FontComboTest, StartsWithEveryFamilyAndNoneSelected) {
    EXPECT_EQ(ItemTexts(combo_), platform::fontFamilies({}));
    // A new combo has no current entry, so fontName is empty.
    EXPECT_EQ(combo_.currentIndex(), -1);
    EXPECT_TRUE(combo_.fontName().isEmpty());
}

// Matching ignores letter case and gives back the listed spelling. An empty name leaves the
// selection as it is. An unknown name clears it. The two reported changes are the match and the
// clear.
TEST_F(FontComboTest, SelectsANameInAnyLetterCase) {
    int changes = 0;
    QObject::connect(&combo_, &platform::KeyedComboBox::keyChanged, [&changes] { ++changes; });
    combo_.setFontName(family_.toUpper());
    EXPECT_EQ(combo_.fontName(), family_);
    EXPECT_EQ(combo_.currentText(), family_);
    combo_.setFontName(QString());
    EXPECT_EQ(combo_.fontName(), family_);
    combo_.setFontName(u"No Such Font Family"_s);
    EXPECT_EQ(combo_.currentIndex(), -1);
    EXPECT_TRUE(combo_.fontName().isEmpty());
    EXPECT_EQ(changes, 2);
}

TEST_F(FontComboTest, RefillingKeepsAListedFamilyElseSelectsNone) {
    const QStringList fixed = platform::fontFamilies(platform::foFixedPitchOnly);
    const QStringList all = platform::fontFamilies({});
    // Finds the first family that the fixed-pitch filter drops.
    const auto proportional =
        std::find_if(all.begin(), all.end(), [&](const QString& f) { return !fixed.contains(f); });
    if (fixed.isEmpty() || proportional == all.end())
        GTEST_SKIP() << "this machine needs fixed and proportional fonts for the check";
    combo_.setFontName(fixed.first());
    // A refill keeps a family that is still listed.
    combo_.setOptions(platform::foFixedPitchOnly);
    EXPECT_EQ(combo_.fontName(), fixed.first());
    combo_.setOptions({});
    combo_.setFontName(*proportional);
    // A refill clears a family that is no longer listed instead of picking another.
    combo_.setOptions(platform::foFixedPitchOnly);
    EXPECT_TRUE(combo_.fontName().isEmpty());
    EXPECT_EQ(ItemTexts(combo_), fixed);
}

// The device is stored as set, but every device lists the same families.
TEST_F(FontComboTest, TheDeviceIsKeptAndListsTheSameFonts) {
    for (const auto device : {platform::FontDevice::fdPrinter, platform::FontDevice::fdBoth,
                              platform::FontDevice::fdScreen}) {
        combo_.setDevice(device);
        EXPECT_EQ(combo_.device(), device);
        EXPECT_EQ(ItemTexts(combo_), platform::fontFamilies({}));
    }
}

} // namespace
