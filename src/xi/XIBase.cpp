// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIBase.h"

#include "platform/base/ErrorBoundary.h"
#include "platform/base/XmlDocument.h"
#include "xi/XIConstants.h"
#include "xi/XIEvents.h"
#include "xi/XILog.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QMessageBox>

using namespace Qt::StringLiterals;

namespace {

// The node name in a storage key: the text before the first colon, or the whole key.
QString NodeNameOf(const QString& key) {
    // Only the part before the first colon picks the node, so "Volume" and "Volume:visible" both
    // reach the node named "Volume".
    return key.section(u':', 0, 0);
}

// The property name in a storage key: the text after the first colon; nothing when the
// key has no colon.
std::optional<QString> PropertyNameOf(const QString& key) {
    // The first colon splits the key, so in "a:b:c" the property is "b:c".
    const qsizetype colon = key.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    // "Volume:" yields an empty property name rather than nullopt, so it still goes the property
    // way, not the value way.
    return key.mid(colon + 1);
}

// A property the node does not know is absent, so the read gives its default; a known
// one is its text, even when that text is empty.
void PublishProperty(TxiMemoryStorage& storage, const QString& key, const QVariant& value) {
    // Runs from the storage's before-read hook, so the read that follows finds either this text or
    // no key at all.
    if (value.isValid())
        storage.WriteString(key, value.toString());
    else
        storage.DeleteValue(key);
}

} // namespace

// ---- Exceptions ------------------------------------------------------------------------

ExiParseError::ExiParseError(QString message, int line, int column)
    : Exception(std::move(message)), line_(line), column_(column) {}

// Lets code that catches the error attach the element's place afterwards; hasPlace() turns true
// once line is above 0.
void ExiParseError::setPlace(int line, int column) {
    line_ = line;
    column_ = column;
}

ExiDoesntFit::ExiDoesntFit(int deltaX, int deltaY)
    : Exception(xi::msgLayoutError.toString()), deltaX_(deltaX), deltaY_(deltaY) {}

ExiCantResizeContainer::ExiCantResizeContainer()
    : Exception(xi::msgCantResizeContainer.toString()) {}

// ---- Handlers that controls run ------------------------------------------------------------

namespace {

void ShowErrorBox(const QString& message) {
    QMessageBox::critical(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                          message);
}

TxiErrorReporter& ControlErrorReporter() {
    // A function-local static is built on first use, so a reporter can be installed or used from
    // any point without depending on static initialisation order.
    static TxiErrorReporter reporter = ShowErrorBox;
    return reporter;
}

} // namespace

TxiErrorReporter SetControlErrorReporter(TxiErrorReporter reporter) {
    // An empty function is swapped for ShowErrorBox, so the call made through
    // ControlErrorReporter() always has a target.
    return std::exchange(ControlErrorReporter(), reporter ? std::move(reporter) : ShowErrorBox);
}

void RunNodeHandler(const std::function<void()>& handler) {
    // The failure message is logged, then passed to whichever reporter is installed at that
    // moment, so a reporter set after a signal was connected still applies.
    platform::reportingErrors(handler, [](const QString& message) {
        qCWarning(xi::XiLog).noquote() << "A control's handler failed, reporting:" << message;
        ControlErrorReporter()(message);
    });
}

// ---- TxiBaseControlNode ------------------------------------------------------------------

TxiBaseControlNode::TxiBaseControlNode(TxiBaseControlNode* parent)
    : parent_(parent), storage_(std::make_shared<TxiMemoryStorage>()) {
    // Both hooks capture this while storage_ is shared and can outlive the node through Storage();
    // the destructor detaches them for that reason.
    storage_->OnBeforeRead = [this](TxiMemoryStorage& sender, const QString& key) {
        DoStorageBeforeRead(sender, key);
    };
    storage_->OnAfterWrite = [this](TxiMemoryStorage& sender, const QString& key) {
        DoStorageAfterWrite(sender, key);
    };
}

TxiBaseControlNode::~TxiBaseControlNode() {
    // The children go first, while this node's storage hooks are still attached.
    children_.clear();
    // Whoever still holds the storage keeps a plain memory storage, no longer tied to us.
    storage_->OnBeforeRead = nullptr;
    storage_->OnAfterWrite = nullptr;
}

IxiStoragePtr TxiBaseControlNode::Storage() const {
    return storage_;
}

// The parent pointer is not set here; the child must already have been built with this node as its
// parent.
TxiBaseControlNode& TxiBaseControlNode::AddChild(std::unique_ptr<TxiBaseControlNode> child) {
    children_.push_back(std::move(child));
    return *children_.back();
}

IxiStorage& TxiBaseControlNode::StorageInterface() {
    return *storage_;
}

// The base answers every property with an invalid QVariant, so PublishProperty deletes the key and
// the reader gets its own default.
QVariant TxiBaseControlNode::GetProperty(const QString& /*name*/) const {
    return {};
}

void TxiBaseControlNode::BeforeValueRead(IxiStorage& /*storage*/) {}

void TxiBaseControlNode::AfterValueWritten(IxiStorage& /*storage*/) {}

void TxiBaseControlNode::SetProperty(const QString& /*name*/, const QVariant& /*value*/) {}

void TxiBaseControlNode::CreateControl() {}

void TxiBaseControlNode::DestroyControl() {}

void TxiBaseControlNode::ReadAttributes(const platform::XmlNode& element) {
    // Only the name is read here; derived kinds call this first, then read their own attributes.
    name_ = element.GetAttr(u"name");
}

void TxiBaseControlNode::EnabledChanged() {}

void TxiBaseControlNode::HandleMessage(TxiNodeMessage& message) {
    switch (message.Code) {
    case xmFindByName:
        // Setting Handled on a name match is what ends the broadcast in FindNode at the first node
        // with that name.
        if (message.Data == name_)
            message.Handled = true;
        break;
    case xmEnable:
    case xmDisable:
        // Handled stays as it was: an enabling broadcast reaches the whole subtree.
        enabled_ = message.Code == xmEnable;
        EnabledChanged();
        break;
    default:
        break;
    }
}

bool TxiBaseControlNode::PassesToChildren(const TxiNodeMessage& /*message*/) const {
    // By default every broadcast goes on into the whole subtree.
    return true;
}

void TxiBaseControlNode::DoStorageBeforeRead(TxiMemoryStorage& sender, const QString& key) {
    // The key decides the path: "Volume:visible" publishes GetProperty("visible"), while a plain
    // "Volume" calls BeforeValueRead so that the value can be refreshed before it is read.
    if (const auto property = PropertyNameOf(key))
        PublishProperty(sender, key, GetProperty(*property));
    else
        BeforeValueRead(sender);
}

void TxiBaseControlNode::DoStorageAfterWrite(TxiMemoryStorage& sender, const QString& key) {
    if (const auto property = PropertyNameOf(key))
        SetProperty(*property, sender.ReadString(key, QString()));
    else
        AfterValueWritten(sender);
}

// ---- TxiPersistentControlNode ------------------------------------------------------------

TxiPersistentControlNode::TxiPersistentControlNode(TxiBaseControlNode* parent)
    : TxiBaseControlNode(parent) {}

TxiPersistentControlNode::~TxiPersistentControlNode() = default;

void TxiPersistentControlNode::BeforeValueRead(IxiStorage& storage) {
    // Before any read, the control's current value goes into storage, so a reader sees what the
    // user sees.
    SaveToStorage(storage);
}

void TxiPersistentControlNode::AfterValueWritten(IxiStorage& storage) {
    // An outside write counts as a modification: the control loads the new value, then DoModify
    // marks the tree and fires onmodify.
    LoadFromStorage(storage);
    DoModify();
}

void TxiPersistentControlNode::ReadAttributes(const platform::XmlNode& element) {
    TxiBaseControlNode::ReadAttributes(element);
    // The check runs after the base has read the name; a nameless kind must already have called
    // SetNeedsName(false) when this runs.
    if (needsName_ && Name().isEmpty())
        throw ExiParseError(xi::msgNoNameAttribute.toString(), element.line(), element.column());
    default_ = element.GetAttr(u"default");
    // The container can be empty; DoModify checks it before firing.
    onModifyEvent_ = CreateEventContainer(element, u"onmodify");
}

void TxiPersistentControlNode::HandleMessage(TxiNodeMessage& message) {
    // The base step runs first, so find and enable messages work on persistent nodes too.
    TxiBaseControlNode::HandleMessage(message);
    // The notice is recorded but not marked handled, so that every persistent ancestor
    // and the root hear of every change below them.
    if (message.Code == xmSetModified)
        modified_ = true;
    else if (message.Code == xmClearModified)
        modified_ = false;
}

void TxiPersistentControlNode::LoadFromStorage(IxiStorage& /*storage*/) {}

void TxiPersistentControlNode::SaveToStorage(IxiStorage& /*storage*/) {}

bool TxiPersistentControlNode::StoresSubtree() const {
    return false;
}

void TxiPersistentControlNode::DoModify() {
    modified_ = true;
    TxiNodeMessage message = InitMessage(xmSetModified);
    // xmSetModified travels up from here; persistent ancestors record it, and the root turns it
    // into SetModified(true).
    NotifyAncestors(message, *this, false);
    if (onModifyEvent_)
        onModifyEvent_->Fire(GetRootNode(*this), *this);
}

// ---- TxiRootControlNode ------------------------------------------------------------------

TxiRootControlNode::TxiRootControlNode() : TxiBaseControlNode(nullptr) {}

TxiBaseControlNode* TxiRootControlNode::FindNode(const QString& name) {
    TxiNodeMessage message = InitMessage(xmFindByName, name);
    // The broadcast starts at the root and returns the node whose HandleMessage set Handled.
    return BroadcastMessage(message, *this, false);
}

void TxiRootControlNode::SetModified(bool value) {
    // The early return makes OnModify fire only on a real change: many edits in a row raise it
    // once until the state is cleared.
    if (value == modified_)
        return;
    modified_ = value;
    if (OnModify)
        OnModify(*this);
}

void TxiRootControlNode::Place(QWidget& /*parentWindow*/, const TRect& /*area*/,
                               bool /*stretchLast*/, QPoint& /*cursor*/) {
    // Throws on every call.
    throw ExiGeneralError(xi::msgRootNodeMisuse.toString());
}

void TxiRootControlNode::ReadAttributes(const platform::XmlNode& /*element*/) {
    throw ExiGeneralError(xi::msgRootNodeMisuse.toString());
}

void TxiRootControlNode::HandleMessage(TxiNodeMessage& message) {
    TxiBaseControlNode::HandleMessage(message);
    if (message.Code == xmSetModified || message.Code == xmClearModified) {
        SetModified(message.Code == xmSetModified);
        // Marking the message handled stops it at the top of the tree.
        message.Handled = true;
    }
}

bool TxiRootControlNode::SendToNode(const QString& name, TxiNodeMessage& message) {
    // The name is found by broadcast, but the message itself goes to that one node only, not to
    // its subtree.
    TxiBaseControlNode* node = FindNode(name);
    if (!node)
        return false;
    node->HandleMessage(message);
    // The base HandleMessage leaves Handled false for xmEnable and xmDisable, so EnableNode and
    // DisableNode return true only when the node's kind sets it.
    return message.Handled;
}

bool TxiRootControlNode::EnableNode(const QString& name) {
    TxiNodeMessage message = InitMessage(xmEnable);
    return SendToNode(name, message);
}

bool TxiRootControlNode::DisableNode(const QString& name) {
    TxiNodeMessage message = InitMessage(xmDisable);
    return SendToNode(name, message);
}

IxiStorage* TxiRootControlNode::NodeStorageFor(const QString& key) {
    // The whole key is forwarded, so the node's storage hooks still see the "name:property" form.
    TxiBaseControlNode* node = FindNode(NodeNameOf(key));
    return node ? &node->StorageInterface() : nullptr;
}

std::int32_t TxiRootControlNode::ReadInteger(const QString& key, std::int32_t defaultValue) {
    IxiStorage* storage = NodeStorageFor(key);
    // With no such node the default comes back and no storage is touched; the writes below are
    // silently dropped in the same case.
    return storage ? storage->ReadInteger(key, defaultValue) : defaultValue;
}

void TxiRootControlNode::WriteInteger(const QString& key, std::int32_t value) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteInteger(key, value);
}

double TxiRootControlNode::ReadFloat(const QString& key, double defaultValue) {
    IxiStorage* storage = NodeStorageFor(key);
    return storage ? storage->ReadFloat(key, defaultValue) : defaultValue;
}

void TxiRootControlNode::WriteFloat(const QString& key, double value) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteFloat(key, value);
}

QString TxiRootControlNode::ReadString(const QString& key, const QString& defaultValue) {
    IxiStorage* storage = NodeStorageFor(key);
    return storage ? storage->ReadString(key, defaultValue) : defaultValue;
}

void TxiRootControlNode::WriteString(const QString& key, const QString& value) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteString(key, value);
}

bool TxiRootControlNode::ReadBool(const QString& key, bool defaultValue) {
    IxiStorage* storage = NodeStorageFor(key);
    return storage ? storage->ReadBool(key, defaultValue) : defaultValue;
}

void TxiRootControlNode::WriteBool(const QString& key, bool value) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteBool(key, value);
}

TDateTime TxiRootControlNode::ReadDateTime(const QString& key, TDateTime defaultValue) {
    IxiStorage* storage = NodeStorageFor(key);
    return storage ? storage->ReadDateTime(key, defaultValue) : defaultValue;
}

void TxiRootControlNode::WriteDateTime(const QString& key, TDateTime value) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteDateTime(key, value);
}

std::int32_t TxiRootControlNode::ReadBinary(const QString& key, void* buffer,
                                            std::int32_t bufferSize, const void* defaultBuffer,
                                            std::int32_t defaultSize) {
    if (IxiStorage* storage = NodeStorageFor(key))
        return storage->ReadBinary(key, buffer, bufferSize, defaultBuffer, defaultSize);
    // No such node: the default bytes, by the interface's own rule.
    return xi::copyOrCount(xi::bytesAt(defaultBuffer, defaultSize), buffer, bufferSize);
}

void TxiRootControlNode::WriteBinary(const QString& key, const void* buffer, std::int32_t size) {
    if (IxiStorage* storage = NodeStorageFor(key))
        storage->WriteBinary(key, buffer, size);
}
