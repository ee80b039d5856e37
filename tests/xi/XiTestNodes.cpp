// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"

#include "platform/base/XmlDocument.h"
#include "xi/XIConstruct.h"
#include "xi/XIParser.h"
#include "xi/XITools.h"

using namespace Qt::StringLiterals;

namespace xitest {

namespace {

// Appends each child before its own descendants, giving document order; the node passed in is
// never added.
void CollectNodes(TxiBaseControlNode& node, std::vector<TxiBaseControlNode*>& nodes) {
    for (const auto& child : node.Children()) {
        nodes.push_back(child.get());
        CollectNodes(*child, nodes);
    }
}

} // namespace

void RegisterTestElements() {
    // The static initializer runs the registrations only on the first call; later calls do
    // nothing.
    static const bool registered = [] {
        RegisterElement<TestBoxNode>(u"box"_s);
        RegisterElement<TestPanelNode>(u"panel"_s);
        RegisterElement<TestPlainNode>(u"plain"_s);
        return true;
    }();
    (void)registered;
}

// A single log shared by every test in the process and never cleared here.
std::vector<QString>& Log() {
    static std::vector<QString> log;
    return log;
}

// The override sets the screen's dpi, and the design dpi of 96 makes description sizes scale by
// dpi / 96.
ScopedScreen::ScopedScreen(double dpiX, double dpiY) {
    override_.emplace(dpiX, dpiY);
    SetDesignDpi(96, 96);
}

// The override is dropped first, then the design dpi is set again, so the real screen's scale
// applies afterwards.
ScopedScreen::~ScopedScreen() {
    override_.reset();
    SetDesignDpi(96, 96);
}

CountingStorage::CountingStorage() {
    // Every read is counted before it happens, including reads whose key is missing.
    OnBeforeRead = [this](TxiMemoryStorage&, const QString& key) { ++reads[key]; };
    OnAfterWrite = [this](TxiMemoryStorage&, const QString& key) { ++writes[key]; };
}

std::vector<TxiBaseControlNode*> NodesOf(TxiBaseControlNode& root) {
    std::vector<TxiBaseControlNode*> nodes;
    CollectNodes(root, nodes);
    return nodes;
}

// ---- TestBoxNode ------------------------------------------------------------------------------

QVariant TestBoxNode::GetProperty(const QString& name) const {
    // Properties set on this node shadow the base class's; any other name goes to the base class.
    const auto property = Properties.find(name);
    return property == Properties.end() ? TxiPersistentControlNode::GetProperty(name)
                                        : QVariant(property->second);
}

void TestBoxNode::SetProperty(const QString& name, const QVariant& value) {
    // Every property name is accepted and kept as text; the base class is never told.
    Properties[name] = value.toString();
}

void TestBoxNode::CreateControl() {
    Log().push_back(u"create:"_s + Name());
    control_.reset(new QWidget);
}

void TestBoxNode::DestroyControl() {
    control_.reset();
}

void TestBoxNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                        QPoint& cursor) {
    // The call is recorded before anything else, so a Place that throws ExiDoesntFit still shows
    // up in placeCalls.
    placeCalls.push_back({area, stretchLast, cursor});
    control_->setParent(&parentWindow);
    control_->setGeometry(cursor.x(), cursor.y(), width_, height_);
    // The fit is checked after the geometry is set, and the cursor moves down only when the box
    // fits.
    CheckFits(area, *control_);
    cursor.ry() += height_;
}

void TestBoxNode::ReadAttributes(const platform::XmlNode& element) {
    TxiPersistentControlNode::ReadAttributes(element);
    // Without attributes the box is 50 by 20, and side defaults to index 0, "left".
    width_ = element.GetIntAttr(u"width", 50);
    height_ = element.GetIntAttr(u"height", 20);
    Side = element.GetEnumAttr(u"side", {u"left"_s, u"right"_s}, 0);
}

void TestBoxNode::EnabledChanged() {
    control_->setEnabled(Enabled());
}

void TestBoxNode::LoadFromStorage(IxiStorage& storage) {
    Log().push_back(u"load:"_s + Name());
    // A missing key loads the node's default.
    Value = storage.ReadString(Name(), Default());
}

void TestBoxNode::SaveToStorage(IxiStorage& storage) {
    Log().push_back(u"save:"_s + Name());
    storage.WriteString(Name(), Value);
}

// ---- TestPanelNode ----------------------------------------------------------------------------

TestPanelNode::TestPanelNode(TxiBaseControlNode* parent) : TxiPersistentControlNode(parent) {
    // Lets a panel be read without a name.
    SetNeedsName(false);
}

void TestPanelNode::CreateControl() {
    Log().push_back(u"create:"_s + Name());
    panel_.reset(new QWidget);
}

void TestPanelNode::DestroyControl() {
    panel_.reset();
}

void TestPanelNode::Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                          QPoint& cursor) {
    panel_->setParent(&parentWindow);
    // The panel fills from the cursor to the area's right and bottom edges before its children are
    // placed.
    panel_->setGeometry(cursor.x(), cursor.y(), area.Right - cursor.x(), area.Bottom - cursor.y());
    const TRect inner{0, 0, panel_->width(), panel_->height()};
    // Children are laid out in the panel's own coordinates, starting at its top left.
    const TRect used = LayoutChildren(*panel_, inner, *this, stretchLast, false);
    // Without stretching, the panel shrinks to the height its children used, or to 0 when it has
    // none.
    if (!stretchLast)
        panel_->resize(panel_->width(), Children().empty() ? 0 : used.Height());
    cursor.ry() += panel_->height();
}

void TestPanelNode::ReadAttributes(const platform::XmlNode& element) {
    TxiPersistentControlNode::ReadAttributes(element);
    // The attribute is read before the children are built.
    closed_ = element.GetBoolAttr(u"closed");
    BuildChildren(element, *this);
}

bool TestPanelNode::PassesToChildren(const TxiNodeMessage& message) const {
    // A closed panel holds back only enabling and disabling messages; every other message still
    // reaches its children.
    return !closed_ || (message.Code != xmEnable && message.Code != xmDisable);
}

// The panel has no value of its own; loading and saving only leave their mark in the log.
void TestPanelNode::LoadFromStorage(IxiStorage& /*storage*/) {
    Log().push_back(u"load:"_s + Name());
}

void TestPanelNode::SaveToStorage(IxiStorage& /*storage*/) {
    Log().push_back(u"save:"_s + Name());
}

// ---- TestPlainNode ----------------------------------------------------------------------------

void TestPlainNode::Place(QWidget& /*parentWindow*/, const TRect& /*area*/, bool /*stretchLast*/,
                          QPoint& /*cursor*/) {}

// The base attributes come first, then the children are built; placing does nothing.
void TestPlainNode::ReadAttributes(const platform::XmlNode& element) {
    TxiBaseControlNode::ReadAttributes(element);
    BuildChildren(element, *this);
}

} // namespace xitest
