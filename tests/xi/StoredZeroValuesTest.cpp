// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"
#include "xi/XIJvControls.h"
#include "xi/XIJvEditControls.h"
#include "xi/XIStorage.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using xitest::TestInterface;

namespace {

// Each control's default is something else than false, empty or 0, so a written "nothing"
// that comes back as the default shows.
const QString description = u"<checkbox name='cb' default='1'/>"
                            u"<edit name='ed' default='text'/>"
                            u"<spinedit name='sp' default='5'/>"_s;

// Each test loads the description, changes or writes "nothing" values, and checks that false,
// empty and 0 reach the controls instead of the defaults.
class StoredZeroValuesTest : public ::testing::Test {
protected:
    // Both element sets must be registered before a description containing these controls is
    // built.
    void SetUp() override {
        xitest::RegisterControlTestElements();
        RegisterExtendedControls();
    }

    // Returning a separate interface lets one test hold the edited tree and the reloaded tree at
    // the same time.
    static std::unique_ptr<TestInterface> Loaded(IxiStorage& storage) {
        auto ui = std::make_unique<TestInterface>(description);
        ui->LayOut(400, 300);
        LoadTree(ui->Root(), storage);
        return ui;
    }

    static bool Checked(TestInterface& ui) {
        return ui.Node<TxiCheckBoxNode>(u"cb"_s).Control()->isChecked();
    }
    static QString Text(TestInterface& ui) { return ui.Node<TxiInputNode>(u"ed"_s).Edit()->text(); }
    static double Number(TestInterface& ui) {
        return ui.Node<TxiSpinEditNode>(u"sp"_s).Edit()->value();
    }
};

TEST_F(StoredZeroValuesTest, ClearedControlsSavedAndLoadedAgainStayCleared) {
    TxiMemoryStorage nothing;
    const auto edited = Loaded(nothing);
    // The default '1' must have checked the box, so the click below unchecks it.
    ASSERT_TRUE(Checked(*edited));
    edited->Node<TxiCheckBoxNode>(u"cb"_s).Control()->click();
    edited->Node<TxiInputNode>(u"ed"_s).Edit()->clear();
    edited->Node<TxiSpinEditNode>(u"sp"_s).Edit()->setValue(0);
    TxiMemoryStorage saved;
    // The save goes to a second, separate storage, so the reload sees only what the edited tree
    // wrote.
    SaveTree(edited->Root(), saved);

    const auto reloaded = Loaded(saved);

    EXPECT_FALSE(Checked(*reloaded));
    EXPECT_EQ(Text(*reloaded), QString());
    EXPECT_EQ(Number(*reloaded), 0.0);
}

TEST_F(StoredZeroValuesTest, FalseEmptyAndZeroWrittenThroughTheRootReachTheControls) {
    TxiMemoryStorage nothing;
    const auto ui = Loaded(nothing);
    TxiRootControlNode& root = ui->Root();

    root.WriteBool(u"cb"_s, false);
    root.WriteString(u"ed"_s, QString());
    root.WriteInteger(u"sp"_s, 0);

    EXPECT_FALSE(Checked(*ui));
    EXPECT_EQ(Text(*ui), QString());
    EXPECT_EQ(Number(*ui), 0.0);
    // The fallbacks true, "default" and 7 differ from the written values, so matching reads prove
    // the stored false, empty and 0 came back.
    EXPECT_FALSE(root.ReadBool(u"cb"_s, true));
    EXPECT_EQ(root.ReadString(u"ed"_s, u"default"_s), QString());
    EXPECT_EQ(root.ReadInteger(u"sp"_s, 7), 0);
}

} // namespace
