// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "XiTestNodes.h"
#include "platform/widgets/HotKeyEdit.h"
#include "platform/widgets/IPAddressEdit.h"
#include "support/TestNames.h"
#include "xi/XIJvControls.h"
#include "xi/XIJvEditControls.h"
#include "xi/XIStorage.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Shared setup for the IP and hotkey fields: it registers the extended controls, builds and lays
// out the interface, then loads it from the given storage or from an empty one.
class IPHotkeyNodeTest : public ::testing::Test {
protected:
    void Build(const QString& elements, const IxiStoragePtr& stored = {}) {
        RegisterExtendedControls();
        interface_.emplace(elements);
        interface_->LayOut(400, 300);
        LoadTree(interface_->Root(), stored ? *stored : *TxiMemoryStorage::CreateStorage());
    }

    // Controls of the fields named "ip" and "key", the names the elements in these tests give
    // them.
    platform::IPAddressEdit& Address() { return *interface_->Node<TxiIPEditNode>(u"ip"_s).Edit(); }
    platform::HotKeyEdit& HotKey() { return *interface_->Node<TxiHotkeyEditNode>(u"key"_s).Edit(); }
    // Saves the whole tree into a fresh storage, so anything a test reads back comes only from
    // this save.
    IxiStoragePtr Saved() {
        IxiStoragePtr saved = TxiMemoryStorage::CreateStorage();
        SaveTree(interface_->Root(), *saved);
        return saved;
    }

    std::optional<xitest::TestInterface> interface_;
};

// A default attribute, an optional stored value that overrides it, and the address expected both
// in the control and in the save.
struct AddressCase {
    QString defaultText;
    std::optional<QString> stored;
    QString address;
};

class IPEditLoadTest : public IPHotkeyNodeTest,
                       public ::testing::WithParamInterface<AddressCase> {};

TEST_P(IPEditLoadTest, ShowsAndSavesTheAddressInDottedForm) {
    const IxiStoragePtr stored = TxiMemoryStorage::CreateStorage();
    if (GetParam().stored)
        stored->WriteString(u"ip"_s, *GetParam().stored);
    Build(u"<ipedit name='ip' default='%1'/>"_s.arg(GetParam().defaultText), stored);
    EXPECT_EQ(Address().text(), GetParam().address);
    EXPECT_EQ(Saved()->ReadString(u"ip"_s, QString()), GetParam().address);
}

INSTANTIATE_TEST_SUITE_P(Addresses, IPEditLoadTest,
                         ::testing::Values(AddressCase{u"192.168.0.1"_s, std::nullopt,
                                                       u"192.168.0.1"_s},
                                           AddressCase{u"10.0"_s, std::nullopt, u"10.0.0.0"_s},
                                           AddressCase{QString(), std::nullopt, QString()},
                                           AddressCase{QString(), u"0.0.0.0"_s, u"0.0.0.0"_s},
                                           AddressCase{u"10.0"_s, u"300.2.x.4"_s, u"255.2.0.4"_s},
                                           AddressCase{u"10.0"_s, u"127.0.0.1"_s, u"127.0.0.1"_s}),
                         testsupport::caseNameBy([](const AddressCase& c) {
                             // Case names pair the default with the stored value, if there is one.
                             return std::tuple(c.defaultText, c.stored ? u"stored "_s + *c.stored
                                                                       : u"nothing stored"_s);
                         }));

// A default text, an optional stored integer, and the key code and display text expected from
// them.
struct HotKeyCase {
    QString defaultText;
    std::optional<std::int32_t> stored;
    std::uint16_t hotKey;
    QString text;
};

// Shows the quoted default and, when present, the stored value.
void PrintTo(const HotKeyCase& example, std::ostream* out) {
    *out << '"' << example.defaultText.toStdString() << '"';
    if (example.stored)
        *out << " stored " << *example.stored;
}

class HotkeyEditLoadTest : public IPHotkeyNodeTest,
                           public ::testing::WithParamInterface<HotKeyCase> {};

TEST_P(HotkeyEditLoadTest, ShowsAndSavesTheLow16Bits) {
    const IxiStoragePtr stored = TxiMemoryStorage::CreateStorage();
    if (GetParam().stored)
        stored->WriteInteger(u"key"_s, *GetParam().stored);
    Build(u"<hotkeyedit name='key' default='%1'/>"_s.arg(GetParam().defaultText), stored);
    EXPECT_EQ(HotKey().hotKey(), GetParam().hotKey);
    EXPECT_EQ(HotKey().text(), GetParam().text);
    // The saved integer must equal the 16-bit code the control holds, not the value that was
    // stored.
    EXPECT_EQ(Saved()->ReadInteger(u"key"_s, -1), GetParam().hotKey);
}

// The default is read as a number. A fraction is cut off, so 16467.9 gives 16467 (0x4053, Ctrl+S),
// and text that is not a number, or a number of 9999 digits, gives 0. Only the key byte and three
// modifier bits survive: -1 keeps its low 16 bits, 0xFFFF, of which 0xE0FF remains, and a stored
// 0x14053 loses bit 16 and becomes 0x4053.
INSTANTIATE_TEST_SUITE_P(
    HotKeys, HotkeyEditLoadTest,
    ::testing::Values(HotKeyCase{u"16467"_s, std::nullopt, 0x4053, u"Ctrl+S"_s},
                      HotKeyCase{u"16467"_s, 0x8073, 0x8073, u"Alt+F4"_s},
                      HotKeyCase{u"Ctrl+S"_s, std::nullopt, 0, u"None"_s},
                      HotKeyCase{QString(), std::nullopt, 0, u"None"_s},
                      HotKeyCase{u"16467.9"_s, std::nullopt, 0x4053, u"Ctrl+S"_s},
                      HotKeyCase{u"-1"_s, std::nullopt, 0xE0FF, u"Ctrl+Alt+Shift+Key 0xFF"_s},
                      // "1e400" is 1400, 0x578: the key F9 and bits that hold no modifier.
                      HotKeyCase{u"1e400"_s, std::nullopt, 0x78, u"F9"_s},
                      HotKeyCase{QString(9999, u'9'), std::nullopt, 0, u"None"_s},
                      HotKeyCase{QString(), 0x14053, 0x4053, u"Ctrl+S"_s}),
    testsupport::caseName);

TEST_F(IPHotkeyNodeTest, EditingMarksTheInterfaceModified) {
    Build(u"<groupbox><ipedit name='ip'/><hotkeyedit name='key'/></groupbox>"_s);
    TxiRootControlNode& root = interface_->Root();
    // Cleared before each edit, so each check shows that this edit set the flag; the root then
    // reads the edited values without a save.
    root.SetModified(false);
    Address().setText(u"1.2.3.4"_s);
    EXPECT_TRUE(root.Modified());
    root.SetModified(false);
    HotKey().setHotKey(0x4053);
    EXPECT_TRUE(root.Modified());
    EXPECT_EQ(root.ReadString(u"ip"_s, QString()), u"1.2.3.4");
    EXPECT_EQ(root.ReadInteger(u"key"_s, 0), 0x4053);
}

TEST_F(IPHotkeyNodeTest, ValuesWrittenThroughTheRootReachTheControls) {
    Build(u"<ipedit name='ip'/><hotkeyedit name='key'/>"_s);
    TxiRootControlNode& root = interface_->Root();
    // Writing through the root updates the controls directly, and the hotkey is shown by its name.
    root.WriteString(u"ip"_s, u"8.8.4.4"_s);
    root.WriteInteger(u"key"_s, 0x8073);
    EXPECT_EQ(Address().text(), u"8.8.4.4");
    EXPECT_EQ(HotKey().text(), u"Alt+F4");
}

TEST_F(IPHotkeyNodeTest, AMissingNameFailsTheReading) {
    // Neither element has a name, so each must fail; the element text is printed with any failure.
    for (const QString& element : {u"<ipedit/>"_s, u"<hotkeyedit caption='Key'/>"_s})
        EXPECT_THROW(Build(element), ExiParseError) << element.toStdString();
}

} // namespace
