// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/widgets/DockLayout.h"
#include "platform/widgets/ScreenMetrics.h"
#include "support/TestFiles.h"
#include "xi/XIComponents.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QStyle>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// A box that notes whether its window could redraw while it was being placed.
class ProbeNode : public TestBoxNode {
public:
    using TestBoxNode::TestBoxNode;

    // A function-local static, so every probe node in the process shares one record; SetUp clears
    // it before each test.
    static std::vector<bool>& RedrawDuringPlace() {
        static std::vector<bool> seen;
        return seen;
    }

    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
               QPoint& cursor) override {
        // Records whether the window could redraw before this box is placed, then places it as a
        // plain box.
        RedrawDuringPlace().push_back(parentWindow.updatesEnabled());
        TestBoxNode::Place(parentWindow, area, stretchLast, cursor);
    }
};

// A memory storage whose reads and writes of one key fail, as a broken back end would.
class FailingStorage : public TxiMemoryStorage {
public:
    // Only failingKey_ fails; every other key is read and written as in a plain memory storage.
    explicit FailingStorage(QString failingKey) : failingKey_(std::move(failingKey)) {}

    QString ReadString(const QString& key, const QString& defaultValue) override {
        FailOn(key);
        return TxiMemoryStorage::ReadString(key, defaultValue);
    }
    void WriteString(const QString& key, const QString& value) override {
        FailOn(key);
        TxiMemoryStorage::WriteString(key, value);
    }

private:
    // Throws before the base read or write, so the failing key is never read or stored.
    void FailOn(const QString& key) const {
        if (key == failingKey_)
            throw platform::EFileError(u"cannot reach "_s + key);
    }

    QString failingKey_;
};

// Box a has a default, panel p holds box b, and box c has none; in document order the nodes are a,
// p, b, c.
const QString threeBoxes = u"<root><box name='a' default='da'/>"
                           u"<panel name='p'><box name='b' default='db'/></panel>"
                           u"<box name='c'/></root>"_s;

class InterfacePanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestElements();
        // Registered once per process, because the static's initializer runs only on first use.
        static const bool probeRegistered = [] {
            RegisterElement<ProbeNode>(u"probe"_s);
            return true;
        }();
        (void)probeRegistered;
        // The shared log and the probe record outlive each test, so both are cleared.
        Log().clear();
        ProbeNode::RedrawDuringPlace().clear();
        // The fixture's own panel starts at 300 x 200, the size a test checks again after a failed
        // load.
        panel_.resize(300, 200);
    }

    void Load(const QString& xml, IxiStorage* storage) { LoadInto(panel_, xml, storage); }

    // Raw XML makes the source text the description itself; a null storage loads every node with
    // its default.
    static void LoadInto(TxiInterfacePanel& panel, const QString& xml, IxiStorage* storage) {
        panel.SetXISourceType(TxiSourceType::stRawXML);
        panel.SetXISource(xml);
        panel.LoadInterface(storage);
    }

    // A form holding a new panel docked as align says; the form owns the panel.
    static TxiInterfacePanel& PanelIn(QWidget& form, platform::Align align, QSize panelSize,
                                      QSize formSize) {
        // The dock layout and the panel are children of form, so deleting form deletes both, and
        // the returned reference is valid only while form lives.
        auto* dock = new platform::DockLayout(&form);
        auto* panel = new TxiInterfacePanel(&form);
        panel->resize(panelSize);
        dock->addWidget(panel, align);
        platform::resizeWindow(form, formSize);
        return *panel;
    }

    TestBoxNode& Box(const QString& name) {
        return NodeAs<TestBoxNode>(panel_.Root()->FindNode(name));
    }

    // Entries of the shared log that start with prefix, kept in the order they were logged.
    std::vector<QString> LogEntries(const QString& prefix) const {
        std::vector<QString> entries;
        for (const QString& entry : Log()) {
            if (entry.startsWith(prefix))
                entries.push_back(entry);
        }
        return entries;
    }

    TxiInterfacePanel panel_;
};

TEST_F(InterfacePanelTest, StartsWithoutAnInterfaceReadingFilesAndMayResize) {
    // A panel that was never loaded has no root, has an empty source that it would read as a file
    // path, and may resize its container.
    const TxiInterfacePanel fresh;
    EXPECT_EQ(fresh.Root(), nullptr);
    EXPECT_TRUE(fresh.XISource().isEmpty());
    EXPECT_EQ(fresh.XISourceType(), TxiSourceType::stFile);
    EXPECT_TRUE(fresh.XICanResize());
    EXPECT_TRUE(fresh.Caption().isEmpty());
}

TEST_F(InterfacePanelTest, LoadInterfaceBuildsPlacesAndLoadsInDocumentOrder) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    storage->WriteString(u"a"_s, u"stored a"_s);
    // Only a has a stored value, so b falls back to its default.
    Load(threeBoxes, storage.get());

    EXPECT_EQ(Box(u"a"_s).Value, u"stored a");
    EXPECT_EQ(Box(u"b"_s).Value, u"db");
    // Panel p is loaded before its child b, so the load walks the document depth-first.
    EXPECT_EQ(LogEntries(u"load:"_s),
              (std::vector<QString>{u"load:a"_s, u"load:p"_s, u"load:b"_s, u"load:c"_s}));
    const QWidget& first = *Box(u"a"_s).control();
    EXPECT_EQ(first.parentWidget(), panel_.Surface());
    EXPECT_TRUE(panel_.isAncestorOf(panel_.Surface()));
    // Controls sit on the panel's scrolling surface, and the first one is inset by the spacing on
    // both axes.
    EXPECT_EQ(first.pos(), QPoint(HorzSpacing(), VertSpacing()));
    // Loading values does not mark the interface modified.
    EXPECT_FALSE(panel_.Root()->Modified());
}

TEST_F(InterfacePanelTest, WithoutAStorageEveryNodeShowsItsDefault) {
    Load(threeBoxes, nullptr);
    EXPECT_EQ(Box(u"a"_s).Value, u"da");
    EXPECT_EQ(Box(u"b"_s).Value, u"db");
    // Box c has no default, so its value stays empty.
    EXPECT_TRUE(Box(u"c"_s).Value.isEmpty());
}

TEST_F(InterfacePanelTest, LoadInterfaceClearsTheDesignCaption) {
    // A caption set at design time is cleared by the load.
    panel_.SetCaption(u"XI Panel"_s);
    Load(threeBoxes, nullptr);
    EXPECT_TRUE(panel_.Caption().isEmpty());
}

TEST_F(InterfacePanelTest, LoadingAgainRereadsTheDescriptionAndFreesTheOldTree) {
    Load(threeBoxes, nullptr);
    const QPointer<QWidget> oldControl = Box(u"a"_s).control();
    Log().clear();
    Load(u"<root><box name='a' default='second'/></root>"_s, nullptr);
    EXPECT_TRUE(oldControl.isNull());
    EXPECT_EQ(Box(u"a"_s).Value, u"second");
    // The log was cleared after the first load, so only the second load's creations count, and the
    // first tree's control has been deleted.
    EXPECT_EQ(LogEntries(u"create:"_s), std::vector<QString>{u"create:a"_s});
}

TEST_F(InterfacePanelTest, SaveSettingsWritesEveryValueChangedOrNot) {
    Load(threeBoxes, nullptr);
    // Only c is changed, yet a and b are written too, with their defaults.
    Box(u"c"_s).Value = u"edited"_s;
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    panel_.SaveSettings(*storage);
    EXPECT_EQ(LogEntries(u"save:"_s),
              (std::vector<QString>{u"save:a"_s, u"save:p"_s, u"save:b"_s, u"save:c"_s}));
    EXPECT_EQ(storage->ReadString(u"a"_s, QString()), u"da");
    EXPECT_EQ(storage->ReadString(u"b"_s, QString()), u"db");
    EXPECT_EQ(storage->ReadString(u"c"_s, QString()), u"edited");
}

TEST_F(InterfacePanelTest, OnModifyFollowsTheModifiedStateWithThePanelAsSender) {
    std::vector<bool> reported;
    // The handler reports the modified state at each change; the load itself reports nothing.
    panel_.OnModify = [&](TxiInterfacePanel& sender) {
        EXPECT_EQ(&sender, &panel_);
        reported.push_back(sender.Root()->Modified());
    };
    Load(threeBoxes, nullptr);
    EXPECT_TRUE(reported.empty());

    Box(u"b"_s).DoModify();
    Box(u"a"_s).DoModify(); // already modified: no change to report
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    panel_.SaveSettings(*storage);
    Box(u"c"_s).DoModify();
    panel_.LoadSettings(*storage);
    Box(u"c"_s).DoModify();
    panel_.ClearModified();
    // The change to b sets the state (true); saving clears it (false); the change to c sets it
    // (true); loading settings clears it (false); c sets it again (true); ClearModified clears it
    // (false).
    EXPECT_EQ(reported, (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(InterfacePanelTest, WithoutAnInterfaceLoadSaveAndClearDoNothing) {
    int writes = 0;
    TxiMemoryStorage storage;
    // Counts writes, so the test can show that none reached the storage.
    storage.OnAfterWrite = [&writes](TxiMemoryStorage&, const QString&) { ++writes; };
    panel_.SaveSettings(storage);
    panel_.LoadSettings(storage);
    panel_.ClearModified();
    EXPECT_EQ(writes, 0);
    EXPECT_TRUE(storage.Items().empty());
    EXPECT_EQ(panel_.Root(), nullptr);
}

TEST_F(InterfacePanelTest, RedrawingIsSuspendedWhileLayingOutAndResumedAfterwards) {
    QWidget form;
    // A client-aligned panel fills the form, so the form can grow when the interface does not fit.
    TxiInterfacePanel& panel = PanelIn(form, platform::Align::Client, {}, {100, 100});
    // Two boxes wider than the panel: the outermost pass grows the form and starts again.
    LoadInto(panel, u"<root><probe name='x' width='150'/><probe name='y' width='200'/></root>"_s,
             nullptr);
    // More calls than probes show that the layout ran again after the form grew, and no pass ran
    // with redrawing on.
    EXPECT_GT(ProbeNode::RedrawDuringPlace().size(), 2u);
    for (const bool redraw : ProbeNode::RedrawDuringPlace())
        EXPECT_FALSE(redraw);
    EXPECT_TRUE(panel.updatesEnabled());
}

TEST_F(InterfacePanelTest, APanelThatFillsItsFormGrowsTheFormByTheShortfall) {
    QWidget form;
    TxiInterfacePanel& panel = PanelIn(form, platform::Align::Client, {}, {200, 150});
    LoadInto(panel, u"<root><box name='a' width='300' height='20'/></root>"_s, nullptr);
    // Only the width falls short: 300 for the box plus spacing on both sides, while the 20-pixel
    // height fits within 150.
    EXPECT_EQ(form.size(), QSize(300 + 2 * HorzSpacing(), 150));
    EXPECT_EQ(panel.size(), form.size());
}

// Ten boxes of 20 x 40, each below the other: 10 * 40 + 9 * VertSpacing high.
QString TallColumn() {
    QString boxes;
    // Names the boxes b0 to b9 so each can be found afterwards.
    for (int index = 0; index < 10; ++index)
        boxes += u"<box name='b%1' width='20' height='40'/>"_s.arg(index);
    return u"<root>"_s + boxes + u"</root>"_s;
}

TEST_F(InterfacePanelTest, WhatTheScreenCannotHoldScrollsInsideThePanel) {
    // While this override lives, the available screen area is 640 x 300.
    const platform::AvailableScreenOverride smallScreen(QRect(0, 0, 640, 300));
    QWidget form;
    TxiInterfacePanel& panel = PanelIn(form, platform::Align::Client, {}, {200, 150});
    const QMargins frame = platform::windowFrameMargins(form);
    LoadInto(panel, TallColumn(), nullptr);

    // The form took all the height the screen has, and the width of a vertical scroll bar.
    const int bar = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &panel);
    // form.size() is the client area, so the frame margins are taken off the 300; the width grows
    // only by the vertical scroll bar.
    EXPECT_EQ(form.size(), QSize(200 + bar, 300 - frame.top() - frame.bottom()));
    const QWidget& surface = *panel.Surface();
    // The surface keeps the panel's 200 width and is as tall as the column plus one spacing above
    // and below, taller than the visible area, so it scrolls.
    EXPECT_EQ(surface.size(), QSize(200, 10 * 40 + 9 * VertSpacing() + 2 * VertSpacing()));
    for (int index = 0; index < 10; ++index) {
        const QWidget& box =
            *NodeAs<TestBoxNode>(panel.Root()->FindNode(u"b%1"_s.arg(index))).control();
        EXPECT_TRUE(surface.rect().contains(box.geometry())) << index;
    }
    // Every box is loaded, even though most lie outside the visible area.
    EXPECT_EQ(LogEntries(u"load:"_s).size(), 10u);
}

TEST_F(InterfacePanelTest, AnInterfaceWiderThanTheScreenScrollsSideways) {
    const platform::AvailableScreenOverride smallScreen(QRect(0, 0, 640, 480));
    QWidget form;
    TxiInterfacePanel& panel = PanelIn(form, platform::Align::Client, {}, {200, 150});
    const QMargins frame = platform::windowFrameMargins(form);
    LoadInto(panel, u"<root><box name='a' width='1000' height='20'/></root>"_s, nullptr);

    const int bar = panel.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &panel);
    // The width is capped at the screen's 640 less the frame; the height is 150 plus the
    // horizontal scroll bar.
    EXPECT_EQ(form.size(), QSize(640 - frame.left() - frame.right(), 150 + bar));
    EXPECT_EQ(panel.Surface()->size(), QSize(1000 + 2 * HorzSpacing(), 150));
}

TEST_F(InterfacePanelTest, APanelDockedToAnEdgeCannotGrowItsForm) {
    QWidget form;
    // Docked to the top, the panel cannot make the form grow, so the too-wide box raises an error
    // and the form keeps its 200 x 150.
    TxiInterfacePanel& panel = PanelIn(form, platform::Align::Top, {200, 100}, {200, 150});
    try {
        LoadInto(panel, u"<root><box name='a' width='300'/></root>"_s, nullptr);
        FAIL() << "the docked panel's form grew";
    } catch (const ExiCantResizeContainer& error) {
        EXPECT_EQ(error.message(), u"Can't resize container!");
    }
    EXPECT_EQ(form.size(), QSize(200, 150));
}

TEST_F(InterfacePanelTest, AShortfallThePanelMayNotAbsorbLeavesAndKeepsTheTreeUnloaded) {
    // Resizing is forbidden, so the panel alone would have to hold the 1000-wide box.
    panel_.SetXICanResize(false);
    try {
        Load(u"<root><box name='a' width='1000'/></root>"_s, nullptr);
        FAIL() << "the interface was laid out";
    } catch (const ExiDoesntFit& error) {
        EXPECT_EQ(error.message(), u"XI layout error");
    }
    EXPECT_EQ(panel_.size(), QSize(300, 200));
    EXPECT_TRUE(panel_.updatesEnabled());
    // The tree is kept after the failure, but none of its nodes was loaded.
    ASSERT_NE(panel_.Root(), nullptr);
    EXPECT_TRUE(LogEntries(u"load:"_s).empty());
    // The next load frees the tree that failed.
    const QPointer<QWidget> failed = Box(u"a"_s).control();
    Load(threeBoxes, nullptr);
    EXPECT_TRUE(failed.isNull());
}

TEST_F(InterfacePanelTest, AReadingErrorLeavesWithRedrawingResumed) {
    Load(threeBoxes, nullptr);
    // An unknown element makes reading throw, and the earlier tree is gone as well, leaving no
    // root.
    EXPECT_THROW(Load(u"<root><box name='a'/><unknown/></root>"_s, nullptr), ExiParseError);
    EXPECT_EQ(panel_.Root(), nullptr);
    EXPECT_TRUE(panel_.updatesEnabled());
}

TEST_F(InterfacePanelTest, AStorageErrorStopsLoadingAndSavingAtItsNode) {
    FailingStorage storage(u"b"_s);
    // Loading throws at b: a and p were loaded before it, and c is never reached.
    EXPECT_THROW(Load(threeBoxes, &storage), platform::EFileError);
    EXPECT_EQ(LogEntries(u"load:"_s),
              (std::vector<QString>{u"load:a"_s, u"load:p"_s, u"load:b"_s}));
    Log().clear();
    // Saving stops at the same node; a was written first, with its default because nothing was
    // stored for it, and c never was.
    EXPECT_THROW(panel_.SaveSettings(storage), platform::EFileError);
    EXPECT_EQ(LogEntries(u"save:"_s),
              (std::vector<QString>{u"save:a"_s, u"save:p"_s, u"save:b"_s}));
    EXPECT_EQ(storage.ReadString(u"a"_s, QString()), u"da");
    EXPECT_TRUE(storage.ReadString(u"c"_s, QString()).isEmpty());
}

TEST_F(InterfacePanelTest, FreeingThePanelFreesTheInterfaceAndItsControls) {
    // Heap-allocated with no parent, so reset deletes it at a chosen point.
    auto panel = std::make_unique<TxiInterfacePanel>();
    panel->resize(300, 200);
    panel->SetXISourceType(TxiSourceType::stRawXML);
    panel->SetXISource(threeBoxes);
    panel->LoadInterface(nullptr);
    const QPointer<QWidget> control =
        NodeAs<TestBoxNode>(panel->Root()->FindNode(u"b"_s)).control();
    ASSERT_FALSE(control.isNull());
    panel.reset();
    // Deleting the panel deleted the box's control, which the QPointer shows as null.
    EXPECT_TRUE(control.isNull());
}

TEST_F(InterfacePanelTest, ReadsADescriptionFileAsXISourceSays) {
    // The panel's default source type reads XISource as a file path.
    const QString path = QDir::temp().filePath(u"lorvane-panel-test.xml"_s);
    testsupport::writeFile(path, threeBoxes.toUtf8());
    panel_.SetXISource(path);
    panel_.LoadInterface(nullptr);
    // Box c has no default and nothing was stored for it, so its value is empty.
    EXPECT_EQ(Box(u"c"_s).Value, QString());
    // Only the top-level nodes a, p and c are children of the root; b belongs to p.
    EXPECT_EQ(panel_.Root()->Children().size(), 3u);
    QFile::remove(path);
}

} // namespace
