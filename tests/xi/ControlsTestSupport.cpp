// SPDX-License-Identifier: GPL-3.0-or-later
#include "ControlsTestSupport.h"

#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "xi/XIConstruct.h"
#include "xi/XIParser.h"

using namespace Qt::StringLiterals;

namespace xitest {

// Registers the testedit kind, declares TestEditNode as a labeled QLineEdit whose value is its
// text, and defines TestInterface. TestEditNode's height attribute fixes the control's height when
// it is adjusted. TestInterface wraps a body in a root element, parses it, and lays its children
// out in a window it owns.
void RegisterControlTestElements() {
    RegisterStandardControls();
    RegisterTestElements();
    // The static initializer runs only once per process, so repeated TestInterface constructions
    // register testedit once. The two calls above it run on every construction.
    static const bool registered = [] {
        RegisterElement<TestEditNode>(u"testedit"_s);
        return true;
    }();
    (void)registered;
}

TestEditNode::TestEditNode(TxiBaseControlNode* parent) : TxiLabeledControlNode(parent) {
    SetControlClass(&CreateControlOf<QLineEdit>);
}

void TestEditNode::ReadAttributes(const platform::XmlNode& element) {
    TxiLabeledControlNode::ReadAttributes(element);
    height_ = element.GetIntAttr(u"height", 0);
}

void TestEditNode::AdjustControl(const TRect& /*area*/, bool /*stretchLast*/) {
    ++AdjustCalls;
    // A height of 0 or less leaves the edit at the height given by the layout.
    if (height_ > 0)
        Control()->resize(Control()->width(), height_);
}

void TestEditNode::HookControl() {
    QObject::connect(Edit(), &QLineEdit::textEdited, Edit(), [this] { DoModify(); });
}

void TestEditNode::LoadFromStorage(IxiStorage& storage) {
    Edit()->setText(storage.ReadString(Name(), Default()));
}

void TestEditNode::SaveToStorage(IxiStorage& storage) {
    storage.WriteString(Name(), Edit()->text());
}

TestInterface::TestInterface(const QString& body) : window_(std::make_unique<QWidget>()) {
    RegisterControlTestElements();
    // Wrapping in <root> lets a test give several sibling elements as its body.
    root_ = ParseInterface(TxiSourceType::stRawXML, u"<root>"_s + body + u"</root>"_s);
}

TestInterface::~TestInterface() = default;

TRect TestInterface::LayOut(int width, int height) {
    window_->resize(width, height);
    return LayoutChildren(*window_, TRect{0, 0, width, height}, *root_, false, false);
}

} // namespace xitest
