// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "platform/base/Exception.h"
#include "platform/widgets/ColorCombo.h"
#include "platform/widgets/DriveCombo.h"
#include "platform/widgets/FontCombo.h"
#include "support/TestNames.h"
#include "xi/XIJvCombos.h"
#include "xi/XIJvControls.h"
#include "xi/XIStorage.h"

#include <gtest/gtest.h>
#include <memory>
#include <utility>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Tests the drive, colour and font combo elements. It covers reading them from a description, the
// letters of their drives, options and device properties, and how each loads, shows and saves its
// value. The fixture registers the standard and extended kinds before each build, then lays the
// description out with LayOut(400, 800). A MountedVolumesOverride fixes the mounted volumes to a
// set list, so drive listings stay the same on every machine. Values go in through Load, which
// fills a fresh memory storage and loads the tree, and come out through Saved. Saved saves the
// tree into another fresh storage and reads one key.
QStringList ItemTexts(const QComboBox& combo) {
    QStringList texts;
    for (int index = 0; index < combo.count(); ++index)
        texts.append(combo.itemText(index));
    return texts;
}

// A description with combos, read, laid out and loaded, over a fixed set of volumes.
class CombosTest : public ::testing::Test {
protected:
    // Registering before every build makes the combo kinds known whatever ran before. A test may
    // call Build more than once, since each call replaces ui_.
    void Build(const QString& body) {
        RegisterStandardControls();
        RegisterExtendedControls();
        ui_ = std::make_unique<xitest::TestInterface>(body);
        ui_->LayOut(400, 800);
    }

    template <class T> T& Node(const QString& name) { return ui_->Node<T>(name); }
    TxiRootControlNode& Root() { return ui_->Root(); }

    // Loads the tree from a memory storage holding the given values.
    void Load(const std::vector<std::pair<QString, QString>>& values) {
        // A fresh storage per call keeps values of an earlier load from leaking into this one.
        const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
        for (const auto& [key, value] : values)
            storage->WriteString(key, value);
        LoadTree(Root(), *storage);
    }

    // What saving the tree writes under the key.
    QString Saved(const QString& key) {
        const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
        SaveTree(Root(), *storage);
        // "<absent>" is returned when saving wrote nothing under the key.
        return storage->ReadString(key, u"<absent>"_s);
    }

    // Reads a node property such as "d:drives" through the root, with the same "<absent>"
    // fallback.
    QString Property(const QString& key) { return Root().ReadString(key, u"<absent>"_s); }

    // One entry per volume: mount path, file system, device and drive type. The list covers fixed,
    // CD, removable, unknown, remote and RAM-disk types, so every drive letter has something to
    // list or leave out.
    platform::MountedVolumesOverride volumes_{{
        {u"/"_s, u"ext4"_s, u"/dev/sda2"_s, platform::dtFixed},
        {u"/data"_s, u"xfs"_s, u"/dev/sda3"_s, platform::dtFixed},
        {u"/media/cd"_s, u"iso9660"_s, u"/dev/sr0"_s, platform::dtCDROM},
        {u"/media/stick"_s, u"vfat"_s, u"/dev/sdb1"_s, platform::dtRemovable},
        {u"/mnt/gvfs"_s, u"fuse.gvfsd-fuse"_s, u"gvfsd-fuse"_s, platform::dtUnknown},
        {u"/mnt/nas"_s, u"nfs4"_s, u"nas:/x"_s, platform::dtRemote},
        {u"/run"_s, u"tmpfs"_s, u"tmpfs"_s, platform::dtRamDisk},
    }};
    // Rebuilt by each Build; null until the first one.
    std::unique_ptr<xitest::TestInterface> ui_;
};

// ---- Every kind -------------------------------------------------------------------------------

TEST_F(CombosTest, EachKindIsALabeledControlOnItsOwnCombo) {
    // Element names match in any case, as DriveCombo and COLORCOMBO show. Each node's label is
    // buddied to its control, and the control sits directly in the test window.
    Build(u"<DriveCombo name='d' caption='Drive'/><COLORCOMBO name='c' caption='Colour'/>"
          u"<fontcombo name='f' caption='Font' labelpos='left'/>"_s);
    EXPECT_NE(Node<TxiDriveComboNode>(u"d"_s).Combo(), nullptr);
    EXPECT_NE(Node<TxiColorComboNode>(u"c"_s).Combo(), nullptr);
    EXPECT_NE(Node<TxiFontComboNode>(u"f"_s).Combo(), nullptr);
    for (const QString& name : {u"d"_s, u"c"_s, u"f"_s}) {
        const auto& node = Node<TxiLabeledControlNode>(name);
        EXPECT_EQ(node.Label()->buddy(), node.Control()) << name.toStdString();
        EXPECT_EQ(node.Control()->parentWidget(), &ui_->Window()) << name.toStdString();
    }
}

// Each combo kind is persistent, so a missing name raises ExiParseError from Build with that exact
// message.
TEST_F(CombosTest, EachKindNeedsAName) {
    for (const QString& element :
         {u"<drivecombo/>"_s, u"<colorcombo caption='x'/>"_s, u"<fontcombo default='Sans'/>"_s}) {
        try {
            Build(element);
            ADD_FAILURE() << "read without a name: " << element.toStdString();
        } catch (const ExiParseError& error) {
            EXPECT_EQ(error.message(), u"No 'name' attribute in persistent control node.");
        }
    }
}

// One property write through the root and the value expected back.
struct ValueCase {
    QString key;
    QString written; // through the root's storage
    QString readBack;
};

void PrintTo(const ValueCase& value, std::ostream* out) {
    *out << value.key.toStdString() << " := " << value.written.toStdString();
}

class ComboValueTest : public CombosTest, public ::testing::WithParamInterface<ValueCase> {};

// The values are written and read through the root rather than through the nodes. After
// SetModified(false), the write alone must set both the node's and the root's modified flags.
TEST_P(ComboValueTest, IsReachedThroughTheRootStorageAndMarksTheNodeModified) {
    Build(u"<groupbox><drivecombo name='d' drives='FN'/><colorcombo name='c'/></groupbox>"_s);
    Root().SetModified(false);
    Root().WriteString(GetParam().key, GetParam().written);
    EXPECT_EQ(Root().ReadString(GetParam().key, u"<absent>"_s), GetParam().readBack);
    EXPECT_TRUE(Node<TxiPersistentControlNode>(GetParam().key).Modified());
    EXPECT_TRUE(Root().Modified());
}

// A drive path reads back as written, while the letter "c" reads back as "/". The colour 255 reads
// back by name as clRed, while $00563412 has no name and stays in hex form.
INSTANTIATE_TEST_SUITE_P(Values, ComboValueTest,
                         ::testing::Values(ValueCase{u"d"_s, u"/mnt/nas"_s, u"/mnt/nas"_s},
                                           ValueCase{u"d"_s, u"c"_s, u"/"_s},
                                           ValueCase{u"c"_s, u"255"_s, u"clRed"_s},
                                           ValueCase{u"c"_s, u"$00563412"_s, u"$00563412"_s}),
                         testsupport::caseName);

// Changing the current index from code marks the node and root modified, just as a user choice
// would. Index 3 is /mnt/nas in the default list of four volumes, index 9 is Red among the
// standard colours, and the last font index is the last family.
TEST_F(CombosTest, AnEntryTheUserChoosesMarksTheInterfaceModifiedAndIsSaved) {
    Build(u"<groupbox><drivecombo name='d'/><colorcombo name='c'/>"
          u"<fontcombo name='f'/></groupbox>"_s);
    Load({});
    const QString lastFamily = platform::fontFamilies({}).last();
    const struct {
        QString name;
        int index;
        QString saved;
    } cases[] = {
        {u"d"_s, 3, u"/mnt/nas"_s},
        {u"c"_s, 9, u"clRed"_s},
        {u"f"_s, static_cast<int>(platform::fontFamilies({}).size()) - 1, lastFamily},
    };
    for (const auto& example : cases) {
        Root().SetModified(false);
        auto& node = Node<TxiLabeledControlNode>(example.name);
        dynamic_cast<QComboBox&>(*node.Control()).setCurrentIndex(example.index);
        EXPECT_TRUE(node.Modified()) << example.name.toStdString();
        EXPECT_TRUE(Root().Modified()) << example.name.toStdString();
        EXPECT_EQ(Saved(example.name), example.saved);
    }
}

// ---- Drive combo ------------------------------------------------------------------------------

TEST_F(CombosTest, ADriveComboWithoutAttributesListsFixedNetworkAndCdVolumesAndTakesTheRoot) {
    // Without attributes, drives are "FNC" and the default is "C". From the fixed list, that keeps
    // the two fixed volumes, the CD and the network share, and leaves out removable, unknown and
    // RAM-disk volumes. Loading an empty store selects "/" even after /data was chosen.
    Build(u"<drivecombo name='d'/>"_s);
    const auto& node = Node<TxiDriveComboNode>(u"d"_s);
    EXPECT_EQ(node.Drives(), u"FNC");
    EXPECT_EQ(node.Default(), u"C");
    EXPECT_EQ(ItemTexts(*node.Combo()),
              (QStringList{u"/"_s, u"/data"_s, u"/media/cd"_s, u"/mnt/nas"_s}));
    node.Combo()->setDrive(u"/data"_s);
    Load({});
    EXPECT_EQ(node.Combo()->drive(), u"/");
    EXPECT_EQ(Saved(u"d"_s), u"/");
}

struct LettersCase {
    QString attribute;  // the description's letters
    QString written;    // then written as the property; null: not written
    QString readBack;   // the property
    QStringList listed; // what the control lists
};

// Names a case by its attribute, plus the written letters when a write happens.
void PrintTo(const LettersCase& letters, std::ostream* out) {
    *out << "'" << letters.attribute.toStdString() << "'";
    if (!letters.written.isNull())
        *out << " then '" << letters.written.toStdString() << "'";
}

class DriveLettersTest : public CombosTest, public ::testing::WithParamInterface<LettersCase> {};

// The attribute letters are upper-cased, stripped of unknown letters and duplicates, and kept in a
// fixed order. If no letter remains, "F" is used. Example: "CNF" and "cnf" both give "FNC", "xyz"
// gives "F", and "MUMU" gives "UM".
TEST_P(DriveLettersTest, PickTheListedKinds) {
    Build(u"<drivecombo name='d' drives='%1'/>"_s.arg(GetParam().attribute));
    if (!GetParam().written.isNull())
        Root().WriteString(u"d:drives"_s, GetParam().written);
    EXPECT_EQ(Property(u"d:drives"_s), GetParam().readBack);
    EXPECT_EQ(ItemTexts(*Node<TxiDriveComboNode>(u"d"_s).Combo()), GetParam().listed);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, DriveLettersTest,
    ::testing::Values(
        LettersCase{
            u"CNF"_s, QString(), u"FNC"_s, {u"/"_s, u"/data"_s, u"/media/cd"_s, u"/mnt/nas"_s}},
        LettersCase{
            u"cnf"_s, QString(), u"FNC"_s, {u"/"_s, u"/data"_s, u"/media/cd"_s, u"/mnt/nas"_s}},
        LettersCase{u"xyz"_s, QString(), u"F"_s, {u"/"_s, u"/data"_s}},
        LettersCase{u"MUMU"_s, QString(), u"UM"_s, {u"/mnt/gvfs"_s, u"/run"_s}},
        LettersCase{u"R"_s, QString(), u"R"_s, {u"/media/stick"_s}},
        // A property write is not upper-cased: small letters switch every kind off.
        LettersCase{u"R"_s, u"rm"_s, u"F"_s, {u"/"_s, u"/data"_s}},
        LettersCase{u"F"_s, u"M-R"_s, u"RM"_s, {u"/media/stick"_s, u"/run"_s}}),
    testsupport::caseName);

// Drives() itself holds the upper-cased letters, not only the property read.
TEST_F(CombosTest, TheAttributeLettersAreKeptUpperCased) {
    Build(u"<drivecombo name='d' drives='cnf'/>"_s);
    EXPECT_EQ(Node<TxiDriveComboNode>(u"d"_s).Drives(), u"CNF");
}

struct LoadCase {
    QString attributes;
    std::vector<std::pair<QString, QString>> stored;
    QString saved;
};

void PrintTo(const LoadCase& load, std::ostream* out) {
    *out << load.attributes.toStdString();
    for (const auto& [key, value] : load.stored)
        *out << " " << key.toStdString() << "=" << value.toStdString();
}

class DriveLoadTest : public CombosTest, public ::testing::WithParamInterface<LoadCase> {};

// /data is preselected, so a load that finds nothing to select leaves /data, and the save shows
// it.
TEST_P(DriveLoadTest, SelectsTheStoredVolumeWhenListed) {
    Build(u"<drivecombo name='d' drives='FN' %1/>"_s.arg(GetParam().attributes));
    Node<TxiDriveComboNode>(u"d"_s).Combo()->setDrive(u"/data"_s);
    Load(GetParam().stored);
    EXPECT_EQ(Saved(u"d"_s), GetParam().saved);
}

// A stored path or letter wins; with nothing stored, an empty default falls back to "/".
INSTANTIATE_TEST_SUITE_P(
    Stored, DriveLoadTest,
    ::testing::Values(LoadCase{QString(), {{u"d"_s, u"/mnt/nas"_s}}, u"/mnt/nas"_s},
                      LoadCase{QString(), {{u"d"_s, u"c"_s}}, u"/"_s},
                      LoadCase{QString(), {}, u"/"_s}, LoadCase{u"default=''"_s, {}, u"/"_s},
                      LoadCase{u"default='/mnt/nas'"_s, {}, u"/mnt/nas"_s},
                      // Names of no listed volume leave the selection as it was.
                      LoadCase{QString(), {{u"d"_s, u"D"_s}}, u"/data"_s},
                      LoadCase{QString(), {{u"d"_s, u"/media/cd"_s}}, u"/data"_s},
                      LoadCase{u"default='/nowhere'"_s, {}, u"/data"_s}),
    testsupport::caseName);

// ---- Colour combo -----------------------------------------------------------------------------

class ColorLoadTest : public CombosTest, public ::testing::WithParamInterface<LoadCase> {};

// A stored colour overrides the default. The save writes the colour's name when it has one,
// otherwise its hex value.
TEST_P(ColorLoadTest, ReadsColourTextAndSavesTheNameElseTheHexValue) {
    Build(u"<colorcombo name='c' %1/>"_s.arg(GetParam().attributes));
    Load(GetParam().stored);
    EXPECT_EQ(Saved(u"c"_s), GetParam().saved);
}

// Names match in any case, as clbtnFACE gives clBtnFace. $000000FF and 255 both resolve to clRed.
// Nothing stored, or an empty default, gives clBlack.
INSTANTIATE_TEST_SUITE_P(
    Stored, ColorLoadTest,
    ::testing::Values(LoadCase{QString(), {{u"c"_s, u"clRed"_s}}, u"clRed"_s},
                      LoadCase{QString(), {{u"c"_s, u"$000000FF"_s}}, u"clRed"_s},
                      LoadCase{QString(), {{u"c"_s, u"255"_s}}, u"clRed"_s},
                      LoadCase{QString(), {{u"c"_s, u"clbtnFACE"_s}}, u"clBtnFace"_s},
                      LoadCase{QString(), {{u"c"_s, u"$00563412"_s}}, u"$00563412"_s},
                      LoadCase{QString(), {{u"c"_s, u"$FF00001F"_s}}, u"$FF00001F"_s},
                      LoadCase{QString(), {}, u"clBlack"_s},
                      LoadCase{u"default=''"_s, {}, u"clBlack"_s},
                      LoadCase{u"default='clAqua'"_s, {}, u"clAqua"_s},
                      LoadCase{u"default='$00FFFF00'"_s, {{u"c"_s, u"clLime"_s}}, u"clLime"_s}),
    testsupport::caseName);

// A colour text that is neither a colour name nor an integer raises EConvertError with that
// message, whether it came from the store or from the default. Note that "red" alone is not taken
// as a name.
TEST_F(CombosTest, AColourTextThatIsNoNameNorIntegerEndsTheLoad) {
    for (const QString& attributes : {QString(), u"default='blue'"_s}) {
        Build(u"<colorcombo name='c' %1/>"_s.arg(attributes));
        const QString bad = attributes.isEmpty() ? u"red"_s : u"blue"_s;
        try {
            // The bad text is stored in the first round and given as the default in the second.
            Load(attributes.isEmpty() ? std::vector<std::pair<QString, QString>>{{u"c"_s, bad}}
                                      : std::vector<std::pair<QString, QString>>{});
            ADD_FAILURE() << "loaded " << bad.toStdString();
        } catch (const platform::EConvertError& error) {
            EXPECT_EQ(error.message(), u"'%1' is not a valid integer value"_s.arg(bad));
        }
    }
}

// Without options, the property reads "T" and the combo lists 20 entries, Red at index 9.
TEST_F(CombosTest, AColourComboWithoutOptionsNamesTheStandardColours) {
    Build(u"<colorcombo name='c'/>"_s);
    const auto& node = Node<TxiColorComboNode>(u"c"_s);
    EXPECT_EQ(node.Options(), u"T");
    EXPECT_EQ(Property(u"c:options"_s), u"T");
    ASSERT_EQ(node.Combo()->count(), 20);
    EXPECT_EQ(node.Combo()->itemText(9), u"Red");
}

class ColorLettersTest : public CombosTest, public ::testing::WithParamInterface<LettersCase> {};

TEST_P(ColorLettersTest, SetTheOptions) {
    Build(u"<colorcombo name='c' options='%1'/>"_s.arg(GetParam().attribute));
    if (!GetParam().written.isNull())
        Root().WriteString(u"c:options"_s, GetParam().written);
    EXPECT_EQ(Property(u"c:options"_s), GetParam().readBack);
    // listed: the entry count and the text of clRed's entry.
    const platform::ColorComboBox& combo = *Node<TxiColorComboNode>(u"c"_s).Combo();
    // findData gives -1 when no entry holds 0xFF, and itemText(-1) is an empty QString, so an
    // empty second field means no such entry.
    EXPECT_EQ((QStringList{QString::number(combo.count()), combo.itemText(combo.findData(0xFF))}),
              GetParam().listed);
}

// Attribute letters are upper-cased and reordered. A property write is taken as written, so "sc"
// drops both letters and leaves an empty text. R and H change how the red entry is labelled, and C
// adds the custom entry, giving 21.
INSTANTIATE_TEST_SUITE_P(Letters, ColorLettersTest,
                         ::testing::Values(
                             // Twenty standard colours, thirty scheme colours, the custom entry.
                             LettersCase{u"sc"_s, QString(), u"SC"_s, {u"51"_s, QString()}},
                             LettersCase{u"CTS"_s, QString(), u"TSC"_s, {u"51"_s, u"Red"_s}},
                             // No option at all is an empty text.
                             LettersCase{u"T"_s, u"sc"_s, QString(), {u"20"_s, QString()}},
                             LettersCase{u"T"_s, u"RH"_s, u"HR"_s, {u"20"_s, u"0x0000ff"_s}},
                             LettersCase{u"r"_s, QString(), u"R"_s, {u"20"_s, u"(255,0,0)"_s}},
                             LettersCase{u"T"_s, u"C"_s, u"C"_s, {u"21"_s, QString()}}),
                         testsupport::caseName);

// ---- Font combo -------------------------------------------------------------------------------

class FontDeviceTest : public CombosTest,
                       public ::testing::WithParamInterface<std::pair<QString, QString>> {};

// The device letters are filtered, upper-cased and ordered "PS", and an empty result falls back to
// "S". The device does not change the font list here.
TEST_P(FontDeviceTest, PrinterAndScreenLettersMakeTheDevice) {
    const auto& [attributes, device] = GetParam();
    Build(u"<fontcombo name='f' %1/>"_s.arg(attributes));
    EXPECT_EQ(Property(u"f:device"_s), device);
    EXPECT_EQ(ItemTexts(*Node<TxiFontComboNode>(u"f"_s).Combo()), platform::fontFamilies({}));
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FontDeviceTest,
    ::testing::Values(std::pair{QString(), u"S"_s}, std::pair{u"device='PS'"_s, u"PS"_s},
                      std::pair{u"device='sp'"_s, u"PS"_s}, std::pair{u"device='p'"_s, u"P"_s},
                      std::pair{u"device='X'"_s, u"S"_s}, std::pair{u"device=''"_s, u"S"_s}),
    testsupport::caseName);

// A written "p" is dropped as not upper-case, leaving the fallback "S".
TEST_F(CombosTest, AFontDeviceWrittenAsAPropertyIsNotUpperCased) {
    Build(u"<fontcombo name='f' device='P'/>"_s);
    for (const auto& [written, readBack] :
         {std::pair{u"PS"_s, u"PS"_s}, std::pair{u"p"_s, u"S"_s}, std::pair{u"P"_s, u"P"_s}}) {
        Root().WriteString(u"f:device"_s, written);
        EXPECT_EQ(Property(u"f:device"_s), readBack) << written.toStdString();
    }
}

class FontLettersTest : public CombosTest, public ::testing::WithParamInterface<LettersCase> {};

// Option letters are upper-cased and put in the fixed order ATFNOSW when read from the attribute.
// A written lower-case "f" leaves an empty text.
TEST_P(FontLettersTest, SetTheOptions) {
    Build(u"<fontcombo name='f' options='%1'/>"_s.arg(GetParam().attribute));
    if (!GetParam().written.isNull())
        Root().WriteString(u"f:options"_s, GetParam().written);
    EXPECT_EQ(Property(u"f:options"_s), GetParam().readBack);
}

INSTANTIATE_TEST_SUITE_P(Letters, FontLettersTest,
                         ::testing::Values(LettersCase{QString(), QString(), QString(), {}},
                                           LettersCase{u"fa"_s, QString(), u"AF"_s, {}},
                                           LettersCase{u"WSONFTA"_s, QString(), u"ATFNOSW"_s, {}},
                                           LettersCase{u"F"_s, u"f"_s, QString(), {}},
                                           LettersCase{QString(), u"ST"_s, u"TS"_s, {}}));

// Option F lists only the fixed-pitch families.
TEST_F(CombosTest, FontOptionsFilterTheList) {
    Build(u"<fontcombo name='f' options='f'/>"_s);
    EXPECT_EQ(Node<TxiFontComboNode>(u"f"_s).Options(), u"F");
    EXPECT_EQ(ItemTexts(*Node<TxiFontComboNode>(u"f"_s).Combo()),
              platform::fontFamilies(platform::foFixedPitchOnly));
}

// A stored or default family matches in any case and is saved as the list spells it. A stored name
// matching no family beats the default and leaves nothing selected, so the save is empty, as it is
// when nothing is given at all.
TEST_F(CombosTest, AFontNameIsSelectedInAnyCaseAndSavedAsListed) {
    const QStringList families = platform::fontFamilies({});
    ASSERT_FALSE(families.isEmpty());
    const QString family = families.last();
    const struct {
        QString attributes;
        std::vector<std::pair<QString, QString>> stored;
        QString saved;
    } cases[] = {
        {QString(), {{u"f"_s, family.toLower()}}, family},
        {u"default='%1'"_s.arg(family.toUpper()), {}, family},
        {u"default='%1'"_s.arg(family), {{u"f"_s, u"No Such Font Family"_s}}, QString()},
        {QString(), {}, QString()},
    };
    for (const auto& example : cases) {
        Build(u"<fontcombo name='f' %1/>"_s.arg(example.attributes));
        Load(example.stored);
        EXPECT_EQ(Node<TxiFontComboNode>(u"f"_s).Combo()->fontName(), example.saved)
            << example.attributes.toStdString();
        EXPECT_EQ(Saved(u"f"_s), example.saved);
    }
}

} // namespace
