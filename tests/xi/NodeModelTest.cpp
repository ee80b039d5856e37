// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIEvents.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <array>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// root
//   box first
//   panel group
//     box inner
//     box twin
//   panel twin (keeps no value under its name)
//   plain (nameless)
//     box deep
const QString treeDescription =
    u"<root>"
    "<box name=\"first\"/>"
    "<panel name=\"group\"><box name=\"inner\"/><box name=\"twin\"/></panel>"
    "<panel name=\"twin\"/>"
    "<plain><box name=\"deep\"/></plain>"
    "</root>"_s;

// Fixture that parses treeDescription into a fresh tree for each test, so values, enabled flags
// and modified flags a test changes never carry into the next one.
class NodeModelTest : public ::testing::Test {
protected:
    // The order of steps matters: the test element types must be registered before parsing so the
    // parser can build box, panel and plain nodes, and the log is cleared last so it holds only
    // what the test itself causes, not what building the tree logged.
    void SetUp() override {
        RegisterTestElements();
        root_ = ParseInterface(TxiSourceType::stRawXML, treeDescription);
        // The enum below indexes this list, so it relies on NodesOf giving the non-root nodes in
        // the document order of treeDescription.
        nodes_ = NodesOf(*root_);
        Log().clear();
    }

    // The pointer points into the tree owned by root_ and is valid only while root_ lives.
    TxiBaseControlNode* node(std::size_t index) const { return nodes_[index]; }
    // Meant only for indices of box elements: first, inner, innerTwin and deep.
    TestBoxNode& box(std::size_t index) const { return NodeAs<TestBoxNode>(nodes_[index]); }

    // One index per element of treeDescription in document order; innerTwin is the box inside
    // group, and outerTwin is the empty panel after group.
    enum : std::size_t { first, group, inner, innerTwin, outerTwin, plain, deep };

    // Held for the whole fixture lifetime, so every parse and check in a test sees the same 96 by
    // 96 screen.
    ScopedScreen screen_{96, 96};
    std::unique_ptr<TxiRootControlNode> root_;
    std::vector<TxiBaseControlNode*> nodes_;
};

// ---- Walks
// ---------------------------------------------------------------------------------------

TEST_F(NodeModelTest, FindsTheFirstOfTwoEqualNamesParentsBeforeChildren) {
    // The inner box named twin is deeper than the outer panel of the same name but comes first in
    // document order, so the search visits a parent and then its children before the parent's next
    // sibling.
    EXPECT_EQ(root_->FindNode(u"twin"_s), node(innerTwin));
    EXPECT_EQ(root_->FindNode(u"deep"_s), node(deep));
    EXPECT_EQ(root_->FindNode(u"Twin"_s), nullptr); // names compare exactly
    EXPECT_EQ(root_->FindNode(u"nobody"_s), nullptr);
}

TEST_F(NodeModelTest, NeverFindsTheRootItself) {
    const auto named = ParseInterface(TxiSourceType::stRawXML, u"<root><box name=\"a\"/></root>"_s);

    // This tree's only child has a name, and the empty name still finds nothing, so the nameless
    // root itself is never a match.
    EXPECT_EQ(named->FindNode(QString()), nullptr);
    // In treeDescription, plain is the first node with an empty name, so an empty name returns it.
    EXPECT_EQ(root_->FindNode(QString()), node(plain)); // the first nameless node
}

TEST_F(NodeModelTest, BroadcastIncludesTheStartingNodeOnlyWhenAsked) {
    TxiNodeMessage withoutSelf = InitMessage(xmFindByName, u"group"_s);
    TxiNodeMessage withSelf = InitMessage(xmFindByName, u"group"_s);

    // With includeSelf false the walk starts at group's children, none of which is named group, so
    // nothing handles the message and Handled stays false; with true, group itself answers first.
    EXPECT_EQ(BroadcastMessage(withoutSelf, *node(group), false), nullptr);
    EXPECT_FALSE(withoutSelf.Handled);
    EXPECT_EQ(BroadcastMessage(withSelf, *node(group), true), node(group));
    EXPECT_TRUE(withSelf.Handled);
}

TEST_F(NodeModelTest, BroadcastReachesEveryNodeUntilOneHandlesIt) {
    TxiNodeMessage disable = InitMessage(xmDisable);

    // No node marks xmDisable as handled, so the broadcast visits the whole tree and returns null.
    EXPECT_EQ(BroadcastMessage(disable, *root_, true), nullptr);

    EXPECT_FALSE(root_->Enabled());
    for (TxiBaseControlNode* each : nodes_)
        EXPECT_FALSE(each->Enabled()) << each->Name().toStdString();
    // Disabling reaches deep's widget as well as the node's own flag.
    EXPECT_FALSE(box(deep).control()->isEnabled());
}

TEST_F(NodeModelTest, BroadcastSkipsTheSubtreeOfANodeThatKeepsItOut) {
    // closed="true" makes the panel keep the broadcast out of its subtree, while the panel itself
    // still receives it and the sibling after it does too.
    const auto root = ParseInterface(
        TxiSourceType::stRawXML, u"<root><panel name=\"closed\" closed=\"true\">"
                                 "<box name=\"inside\"/></panel><box name=\"after\"/></root>"_s);
    TxiNodeMessage disable = InitMessage(xmDisable);

    BroadcastMessage(disable, *root, false);

    EXPECT_FALSE(root->FindNode(u"closed"_s)->Enabled());
    EXPECT_TRUE(root->FindNode(u"inside"_s)->Enabled());
    EXPECT_FALSE(root->FindNode(u"after"_s)->Enabled());

    // Started below the node itself, the broadcast does reach its children.
    BroadcastMessage(disable, *root->FindNode(u"closed"_s), false);
    EXPECT_FALSE(root->FindNode(u"inside"_s)->Enabled());
}

TEST_F(NodeModelTest, NotifyAncestorsClimbsUntilANodeHandlesTheMessage) {
    TxiNodeMessage find = InitMessage(xmFindByName, u"group"_s);
    // From inner the climb reaches group, whose name matches; inner itself is asked only when
    // includeSelf is true.
    EXPECT_EQ(NotifyAncestors(find, *node(inner), false), node(group));

    TxiNodeMessage self = InitMessage(xmFindByName, u"inner"_s);
    EXPECT_EQ(NotifyAncestors(self, *node(inner), false), nullptr);
    EXPECT_EQ(NotifyAncestors(self, *node(inner), true), node(inner));
}

TEST_F(NodeModelTest, GetRootNodeYieldsTheRootOfTheTreeOnly) {
    EXPECT_EQ(GetRootNode(*node(deep)), static_cast<IxiRootNode*>(root_.get()));
    EXPECT_EQ(GetRootNode(*root_), static_cast<IxiRootNode*>(root_.get()));

    // A tree built by hand with a plain node on top holds no root node, so the climb from below
    // finds none and yields null.
    TestPlainNode top(nullptr);
    TestBoxNode& below =
        static_cast<TestBoxNode&>(top.AddChild(std::make_unique<TestBoxNode>(&top)));
    EXPECT_EQ(GetRootNode(below), nullptr);
}

// ---- The root as IxiRootNode ----------------------------------------------------------------

TEST_F(NodeModelTest, EnablesAndDisablesOneNodeWithoutItsSubtree) {
    EXPECT_FALSE(root_->DisableNode(u"group"_s));

    // Only group's own flag changes; its children keep theirs.
    EXPECT_FALSE(node(group)->Enabled());
    EXPECT_TRUE(node(inner)->Enabled());
    EXPECT_TRUE(node(innerTwin)->Enabled());

    EXPECT_FALSE(root_->EnableNode(u"group"_s));
    EXPECT_TRUE(node(group)->Enabled());
}

TEST_F(NodeModelTest, DisablingAnUnknownNameChangesNothing) {
    // An unknown name leaves every node enabled.
    EXPECT_FALSE(root_->DisableNode(u"nobody"_s));

    for (TxiBaseControlNode* each : nodes_)
        EXPECT_TRUE(each->Enabled());
}

TEST_F(NodeModelTest, SendToNodeReportsWhetherTheNodeHandledTheMessage) {
    TxiNodeMessage find = InitMessage(xmFindByName, u"deep"_s);
    // deep handles a find message for its own name, so SendToNode returns true; a message for
    // another name, or an unknown target, gives false.
    EXPECT_TRUE(root_->SendToNode(u"deep"_s, find));

    TxiNodeMessage other = InitMessage(xmFindByName, u"first"_s);
    EXPECT_FALSE(root_->SendToNode(u"deep"_s, other));
    EXPECT_FALSE(root_->SendToNode(u"nobody"_s, other));
}

// ---- Modified state
// ------------------------------------------------------------------------------

TEST_F(NodeModelTest, AModificationReachesEveryPersistentAncestorAndTheRoot) {
    // Each OnModify call pushes the root's Modified() at that moment, so the vector shows both how
    // often the event fired and in which state.
    std::vector<bool> notices;
    root_->OnModify = [&](TxiRootControlNode& sender) {
        EXPECT_EQ(&sender, root_.get());
        notices.push_back(sender.Modified());
    };

    // Two modifications in a row raise OnModify once, since the root's state changes only on the
    // first.
    box(inner).DoModify();
    box(innerTwin).DoModify();

    EXPECT_TRUE(box(inner).Modified());
    EXPECT_TRUE(NodeAs<TestPanelNode>(node(group)).Modified());
    EXPECT_FALSE(box(first).Modified()); // nodes beside the changed ones are not
    EXPECT_TRUE(root_->Modified());
    EXPECT_EQ(notices, std::vector{true}); // raised only when the state changes

    TxiNodeMessage clear = InitMessage(xmClearModified);
    // Sent to the root, xmClearModified clears its flag and raises OnModify again, this time with
    // false.
    root_->HandleMessage(clear);
    EXPECT_TRUE(clear.Handled);
    EXPECT_FALSE(root_->Modified());
    EXPECT_EQ(notices, (std::vector{true, false}));
}

TEST_F(NodeModelTest, AModificationBelowANodeWithoutValueStillReachesTheRoot) {
    // deep sits under plain, which keeps no value, yet the modification still climbs past plain to
    // the root.
    box(deep).DoModify();

    EXPECT_TRUE(root_->Modified());
}

// ---- The root as a storage -------------------------------------------------------------------

TEST_F(NodeModelTest, ReadsANodesLiveValueByItsName) {
    // The root reads the node's Value at the moment of the call, not a copy taken earlier.
    box(first).Value = u"typed"_s;
    EXPECT_EQ(root_->ReadString(u"first"_s, u"default"_s), u"typed"_s);

    // The text "12" is parsed for ReadInteger, giving 12 rather than the default 5.
    box(first).Value = u"12"_s;
    EXPECT_EQ(root_->ReadInteger(u"first"_s, 5), 12);

    box(first).Value.clear(); // an empty text is a value, not an absent one
    EXPECT_EQ(root_->ReadString(u"first"_s, u"default"_s), QString());
}

TEST_F(NodeModelTest, ReachesTheFirstOfTwoNodesOfOneName) {
    // Both the box inside group and the later panel are named twin; the search finds the box
    // first.
    box(innerTwin).Value = u"inner one"_s;

    // The later panel would answer with the read's default.
    EXPECT_EQ(root_->ReadString(u"twin"_s, QString()), u"inner one"_s);
}

TEST_F(NodeModelTest, ReadsAndWritesPropertiesAfterTheFirstColon) {
    // A key of the form name:property addresses a property of the named node; only the first colon
    // splits the key, so deep:a:b names property a:b of deep.
    root_->WriteString(u"deep:caption"_s, u"Path"_s);
    root_->WriteString(u"deep:a:b"_s, u"two colons"_s);

    EXPECT_EQ(box(deep).Properties[u"caption"_s], u"Path"_s);
    EXPECT_EQ(box(deep).Properties[u"a:b"_s], u"two colons"_s);
    box(deep).Properties[u"caption"_s] = u"Changed"_s;
    EXPECT_EQ(root_->ReadString(u"deep:caption"_s, QString()), u"Changed"_s);
    EXPECT_EQ(root_->ReadString(u"deep:a:b"_s, QString()), u"two colons"_s);
    // A property the node does not know reads as the given default.
    EXPECT_EQ(root_->ReadString(u"deep:unknown"_s, u"none"_s), u"none"_s);
    box(deep).Properties[u"caption"_s].clear();
    EXPECT_EQ(root_->ReadString(u"deep:caption"_s, u"none"_s), QString());
    // A property the node stops knowing is absent again, not the text it last had.
    box(deep).Properties.erase(u"caption"_s);
    EXPECT_EQ(root_->ReadString(u"deep:caption"_s, u"none"_s), u"none"_s);
    EXPECT_FALSE(box(deep).Modified()); // a property is no value
}

TEST_F(NodeModelTest, WritingANodesNameSetsItsValueAndMarksItModified) {
    // Writing a bare node name sets its Value and marks both the node and the root modified.
    root_->WriteString(u"inner"_s, u"new value"_s);

    EXPECT_EQ(box(inner).Value, u"new value"_s);
    EXPECT_TRUE(box(inner).Modified());
    EXPECT_TRUE(root_->Modified());
}

TEST_F(NodeModelTest, WritingANodesNameFiresItsOnModifyEvent) {
    // The onmodify attribute ties a change of the node to a call of the registered handler, with
    // the node's value passed as param1.
    const auto root = ParseInterface(
        TxiSourceType::stRawXML,
        u"<root><box name=\"watched\" onmodify=\"nodeModelTestModified(@watched)\"/></root>"_s);
    QString seen;
    RegisterEventHandler(u"nodeModelTestModified"_s,
                         [&](IxiRootNode*, const IxiStoragePtr& params) {
                             seen = params->ReadString(u"param1"_s, QString());
                         });

    root->WriteString(u"watched"_s, u"42"_s);
    // The handler is unregistered right after the write, because it captures the local seen and
    // must not be called once the test has ended.
    UnregisterEventHandler(u"nodeModelTestModified"_s);

    EXPECT_EQ(seen, u"42"_s);
}

TEST_F(NodeModelTest, KeysOfMissingNodesReadTheirDefaultsAndWriteNothing) {
    const QString key = u"nobody:caption"_s;
    // Every kind of write to a missing node is dropped, so each read afterwards gives its default
    // and no node named nobody appears.
    root_->WriteInteger(key, 1);
    root_->WriteFloat(key, 1.5);
    root_->WriteString(key, u"x"_s);
    root_->WriteBool(key, true);
    root_->WriteDateTime(key, 2.0);
    root_->WriteBinary(key, "ab", 2);

    EXPECT_EQ(root_->ReadInteger(key, 7), 7);
    EXPECT_EQ(root_->ReadFloat(key, 2.5), 2.5);
    EXPECT_EQ(root_->ReadString(key, u"dflt"_s), u"dflt"_s);
    EXPECT_TRUE(root_->ReadBool(key, true));
    EXPECT_EQ(root_->ReadDateTime(key, 3.0), 3.0);
    EXPECT_EQ(root_->FindNode(u"nobody"_s), nullptr);
}

// One case of ReadBinary on a missing node: whether a buffer and default bytes are passed, their
// sizes, and the count the call should return.
struct BinaryDefaultCase {
    const char* label;
    bool withBuffer;
    std::int32_t bufferSize;
    bool withDefault;
    std::int32_t defaultSize;
    std::int32_t result;
};

// Lets gtest print a case by its label rather than its raw bytes.
void PrintTo(const BinaryDefaultCase& binary, std::ostream* out) {
    *out << binary.label;
}

class RootBinaryDefaultTest : public NodeModelTest,
                              public ::testing::WithParamInterface<BinaryDefaultCase> {};

TEST_P(RootBinaryDefaultTest, CopiesOrCountsTheDefaultBytesOfAMissingNode) {
    const BinaryDefaultCase& binary = GetParam();
    const char defaultBytes[] = "0123456789";
    // Sixteen zero bytes, so the check on buffer[result] can see whether anything was copied
    // beyond the returned count.
    std::array<char, 16> buffer{};

    // For a missing node the default bytes stand in: with no buffer their count is returned, and
    // with a buffer the smaller of the two sizes is copied, e.g. bufferSize 4 and defaultSize 10
    // copies "0123" and returns 4.
    const std::int32_t result = root_->ReadBinary(
        u"nobody"_s, binary.withBuffer ? buffer.data() : nullptr, binary.bufferSize,
        binary.withDefault ? defaultBytes : nullptr, binary.defaultSize);

    EXPECT_EQ(result, binary.result);
    if (binary.withBuffer) {
        // With result 0, memcmp compares nothing, so the cases with no default or a negative size
        // only check that the first byte stays zero.
        EXPECT_EQ(std::memcmp(buffer.data(), defaultBytes, static_cast<std::size_t>(result)), 0);
        EXPECT_EQ(buffer[static_cast<std::size_t>(result)], '\0'); // nothing beyond
    }
}

INSTANTIATE_TEST_SUITE_P(
    MissingNodes, RootBinaryDefaultTest,
    ::testing::Values(BinaryDefaultCase{"no buffer counts", false, 0, true, 10, 10},
                      BinaryDefaultCase{"small buffer copies what fits", true, 4, true, 10, 4},
                      BinaryDefaultCase{"large buffer copies all", true, 16, true, 10, 10},
                      BinaryDefaultCase{"no default bytes", true, 16, false, 10, 0},
                      BinaryDefaultCase{"negative default size", true, 16, true, -3, 0},
                      BinaryDefaultCase{"negative buffer size", true, -1, true, 10, 0}),
    testsupport::caseName);

// ---- A node's own storage
// -------------------------------------------------------------------------

TEST_F(NodeModelTest, ANodesStorageGivesItsValueAndTakesNewOnes) {
    // The storage is taken before the value is set, so the read shows it follows the node's
    // current value.
    const IxiStoragePtr storage = box(first).Storage();
    box(first).Value = u"shown"_s;

    EXPECT_EQ(storage->ReadString(u"first"_s, QString()), u"shown"_s);
    storage->WriteString(u"first"_s, u"taken"_s);
    EXPECT_EQ(box(first).Value, u"taken"_s);
}

TEST_F(NodeModelTest, AStorageKeptBeyondItsNodeIsAPlainMemoryStorage) {
    const IxiStoragePtr storage = box(first).Storage();
    // Freeing the tree leaves the storage working on its own memory: the write is kept and read
    // back.
    root_.reset();

    storage->WriteString(u"first"_s, u"kept"_s);
    EXPECT_EQ(storage->ReadString(u"first"_s, QString()), u"kept"_s);
}

// ---- Loading and saving the whole tree
// ----------------------------------------------------------------

TEST_F(NodeModelTest, LoadTreeLoadsEveryPersistentNodeBelowInDocumentOrder) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    storage->WriteString(u"deep"_s, u"stored"_s);

    // Every descendant of the root except plain, which keeps no value, is loaded and logged in
    // document order, both twins included, the box before the panel.
    LoadTree(*root_, *storage);

    EXPECT_EQ(Log(), (std::vector{u"load:first"_s, u"load:group"_s, u"load:inner"_s, u"load:twin"_s,
                                  u"load:twin"_s, u"load:deep"_s}));
    EXPECT_EQ(box(deep).Value, u"stored"_s);
}

TEST_F(NodeModelTest, SaveTreeLeavesTheStartingNodeOut) {
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    box(inner).Value = u"saved"_s;

    // Started at group, SaveTree saves its children inner and twin but not group itself.
    SaveTree(*node(group), *storage);

    EXPECT_EQ(Log(), (std::vector{u"save:inner"_s, u"save:twin"_s}));
    EXPECT_EQ(storage->ReadString(u"inner"_s, QString()), u"saved"_s);
}

// ---- Attributes of persistent nodes
// ----------------------------------------------------------------

TEST_F(NodeModelTest, BuildsAnEventCallOnlyFromANonEmptyOnModify) {
    // A box with no onmodify attribute and one with an empty attribute both give a null event;
    // only changed(x) yields an event with procedure name changed.
    const auto root = ParseInterface(TxiSourceType::stRawXML,
                                     u"<root><box name=\"a\"/><box name=\"b\" onmodify=\"\"/>"
                                     "<box name=\"c\" onmodify=\"changed(x)\"/></root>"_s);
    const auto nodes = NodesOf(*root);

    EXPECT_EQ(NodeAs<TestBoxNode>(nodes[0]).OnModifyEvent(), nullptr);
    EXPECT_EQ(NodeAs<TestBoxNode>(nodes[1]).OnModifyEvent(), nullptr);
    ASSERT_NE(NodeAs<TestBoxNode>(nodes[2]).OnModifyEvent(), nullptr);
    EXPECT_EQ(NodeAs<TestBoxNode>(nodes[2]).OnModifyEvent()->ProcName(), u"changed"_s);
}

TEST_F(NodeModelTest, TheRootRefusesToBePlacedOrRead) {
    QWidget window;
    QPoint cursor;
    const auto document = platform::XmlDocument::LoadXML(u"<root/>"_s);
    // Each misuse runs in turn and must throw ExiGeneralError with the same message; reaching
    // ADD_FAILURE means that call did not throw.
    const std::array<std::function<void()>, 2> misuses{
        [&] {
            root_->Place(window, TRect{0, 0, 10, 10}, false, cursor);
        },
        [&] { root_->ReadAttributes(*document->DocumentElement()); }};

    for (const auto& misuse : misuses) {
        try {
            misuse();
            ADD_FAILURE() << "no error";
        } catch (const ExiGeneralError& error) {
            EXPECT_EQ(error.message(), u"Should never call this method in root node!"_s);
        }
    }
}

} // namespace
