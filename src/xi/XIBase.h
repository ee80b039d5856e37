// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/base/Exception.h"
#include "xi/XIInterfaces.h"
#include "xi/XITypes.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QWidget;
class TxiEventContainer;
class TxiMemoryStorage;

namespace platform {
class XmlNode;
}

// ---- The framework's exceptions -------------------------------------------------------

// A description, or an event call in it, that cannot be read. line() and column() give
// the place of the element where the error arose (0 when it has none, such as a missing
// document element), so that an author can find the fault in a long description.
class ExiParseError : public platform::Exception {
public:
    explicit ExiParseError(QString message, int line = 0, int column = 0);

    int line() const { return line_; }
    int column() const { return column_; }
    bool hasPlace() const { return line_ > 0; }
    void setPlace(int line, int column);

private:
    int line_;
    int column_;
};

// A framework function used against its rules.
class ExiGeneralError : public platform::Exception {
public:
    using Exception::Exception;
};

// An event call that cannot be dispatched.
class ExiEventError : public platform::Exception {
public:
    using Exception::Exception;
};

// A node that does not fit the area it was given, short by DeltaX and DeltaY pixels
// (both zero or positive). The outermost layout pass grows its window by exactly that.
class ExiDoesntFit : public platform::Exception {
public:
    ExiDoesntFit(int deltaX, int deltaY);

    int DeltaX() const { return deltaX_; }
    int DeltaY() const { return deltaY_; }

private:
    int deltaX_;
    int deltaY_;
};

// ---- Handlers that controls run ----------------------------------------------------------

// A control runs a node's handler from its signal when the user clicks or types, and that
// handler may fire an event call of the description. Qt's signal delivery must not be
// unwound by an exception, so such a handler reports its error to the control error
// reporter instead, and the dialog goes on. The default reporter shows the message in a
// message box over the active window.
using TxiErrorReporter = std::function<void(const QString& message)>;

// Installs a reporter (nullptr restores the default) and returns the one it replaced.
TxiErrorReporter SetControlErrorReporter(TxiErrorReporter reporter);

// Runs a node's handler, reporting any error instead of letting it escape.
void RunNodeHandler(const std::function<void()>& handler);

// Connects a control's signal to a node's handler run through RunNodeHandler. The
// connection lives as long as the control.
template <class Control, class Signal>
void ConnectNodeHandler(Control* control, Signal signal, std::function<void()> handler) {
    QObject::connect(control, signal, control,
                     [handler = std::move(handler)] { RunNodeHandler(handler); });
}

// The window that hosts a layout cannot grow: it is docked, it has reached its size
// limit or the screen's, or growing it does not give the layout more room.
class ExiCantResizeContainer : public platform::Exception {
public:
    ExiCantResizeContainer();
};

// ---- Messages that travel through the tree --------------------------------------------

inline constexpr std::int32_t xmClearModified = -100; // forget the modified state
inline constexpr std::int32_t xmSetModified = -101;   // a value below has been modified
inline constexpr std::int32_t xmEnable = -102;        // enable the receiving node
inline constexpr std::int32_t xmDisable = -103;       // disable the receiving node
inline constexpr std::int32_t xmFindByName = -104;    // find the node whose Name is Data

struct TxiNodeMessage {
    std::int32_t Code = 0;
    QString Data;         // the name xmFindByName looks for; unused by the other codes
    bool Handled = false; // a handler sets it to stop the walk
};

// What outside code may ask of a generated interface as a whole.
class IxiRootNode {
public:
    // Hands the message to the first node of that name alone; returns its Handled, or
    // false when no node has the name.
    virtual bool SendToNode(const QString& name, TxiNodeMessage& message) = 0;
    virtual bool EnableNode(const QString& name) = 0;
    virtual bool DisableNode(const QString& name) = 0;
    // The interface's values and properties by node name, or nullptr when this root
    // offers no such view.
    virtual IxiStorage* RootStorage() = 0;

protected:
    ~IxiRootNode() = default;
};

// ---- Nodes -----------------------------------------------------------------------------

// Every node of a generated interface: one element of the description, the controls that
// show it, and a value storage through which outside code reaches its value and
// properties. A node owns its children. Element kinds own their controls in
// platform::OwnedWidget: the controls get Qt parents while they are placed, and a
// container's own control goes before its children, which this base frees last.
class TxiBaseControlNode {
public:
    explicit TxiBaseControlNode(TxiBaseControlNode* parent);
    virtual ~TxiBaseControlNode();
    TxiBaseControlNode(const TxiBaseControlNode&) = delete;
    TxiBaseControlNode& operator=(const TxiBaseControlNode&) = delete;

    const std::vector<std::unique_ptr<TxiBaseControlNode>>& Children() const { return children_; }
    bool Enabled() const { return enabled_; }
    const QString& Name() const { return name_; }
    TxiBaseControlNode* Parent() const { return parent_; }
    // The node's own value storage: reading the node's name gives its current value,
    // writing it sets the value; "name:property" reads or writes a property.
    IxiStoragePtr Storage() const;

    // Appends a node created with this node as its parent and returns it.
    TxiBaseControlNode& AddChild(std::unique_ptr<TxiBaseControlNode> child);

    // The storage view of the node: its Storage (the root is a storage itself).
    virtual IxiStorage& StorageInterface();

    // The operations element kinds override, in their order of responsibility.
    virtual QVariant GetProperty(const QString& name) const;
    virtual void BeforeValueRead(IxiStorage& storage);
    virtual void AfterValueWritten(IxiStorage& storage);
    virtual void SetProperty(const QString& name, const QVariant& value);
    virtual void CreateControl();
    virtual void DestroyControl();
    // Puts the node's controls into parentWindow with their top-left corner at the
    // cursor, checks them against area (ExiDoesntFit) and moves the cursor's Y to the
    // bottom of what was placed, leaving its X as it was.
    virtual void Place(QWidget& parentWindow, const TRect& area, bool stretchLast,
                       QPoint& cursor) = 0;
    virtual void ReadAttributes(const platform::XmlNode& element);
    virtual void EnabledChanged();
    virtual void HandleMessage(TxiNodeMessage& message);
    // Whether a broadcast that delivered the message to this node goes on into its
    // subtree; a kind that switches its children keeps its switched-off subtree out.
    virtual bool PassesToChildren(const TxiNodeMessage& message) const;

    void DoStorageBeforeRead(TxiMemoryStorage& sender, const QString& key);
    void DoStorageAfterWrite(TxiMemoryStorage& sender, const QString& key);

private:
    std::vector<std::unique_ptr<TxiBaseControlNode>> children_;
    bool enabled_ = true;
    QString name_;
    TxiBaseControlNode* parent_;
    std::shared_ptr<TxiMemoryStorage> storage_;
};

// A node with a stored value and a name.
class TxiPersistentControlNode : public TxiBaseControlNode {
public:
    explicit TxiPersistentControlNode(TxiBaseControlNode* parent);
    ~TxiPersistentControlNode() override;

    bool Modified() const { return modified_; }
    const QString& Default() const { return default_; }
    bool NeedsName() const { return needsName_; }
    const TxiEventContainer* OnModifyEvent() const { return onModifyEvent_.get(); }

    void BeforeValueRead(IxiStorage& storage) override;
    void AfterValueWritten(IxiStorage& storage) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void HandleMessage(TxiNodeMessage& message) override;

    // Reads the value under Name (with the converted Default) into the control.
    virtual void LoadFromStorage(IxiStorage& storage);
    // Writes the control's value under Name.
    virtual void SaveToStorage(IxiStorage& storage);
    // Whether LoadFromStorage and SaveToStorage take in the values of the node's whole
    // subtree, so that a walk over the tree does not go below the node.
    virtual bool StoresSubtree() const;

    // The value changed in the control: mark the node and its ancestors modified and
    // fire the onmodify event call.
    void DoModify();

protected:
    // Containers and buttons may stay nameless.
    void SetNeedsName(bool value) { needsName_ = value; }
    // Kinds that rewrite their "default" text as they read it (path macros) keep the result.
    void SetDefault(QString value) { default_ = std::move(value); }

private:
    bool modified_ = false;
    QString default_;
    bool needsName_ = true;
    std::unique_ptr<TxiEventContainer> onModifyEvent_;
};

// The invisible top of a generated tree. It is a storage itself: a key "name" or
// "name:property" is forwarded, unchanged, to the storage of the first node of that
// name. The reader hands the root to its caller as sole owner (std::unique_ptr); the
// storage view is lent by reference only, since the tree's controls live in the host's
// windows and must not outlive them through a stray storage reference.
class TxiRootControlNode final : public TxiBaseControlNode, public IxiRootNode, public IxiStorage {
public:
    using TNotifyEvent = std::function<void(TxiRootControlNode& sender)>;

    TxiRootControlNode();

    bool Modified() const { return modified_; }
    // Raised whenever Modified changes.
    TNotifyEvent OnModify;

    // The first node in document order (parents before children) whose Name is name;
    // never the root itself.
    TxiBaseControlNode* FindNode(const QString& name);
    void SetModified(bool value);

    IxiStorage& StorageInterface() override { return *this; }
    // A root is never placed or read from an element; calling either is a programming error.
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void HandleMessage(TxiNodeMessage& message) override;

    bool SendToNode(const QString& name, TxiNodeMessage& message) override;
    bool EnableNode(const QString& name) override;
    bool DisableNode(const QString& name) override;
    IxiStorage* RootStorage() override { return this; }

    std::int32_t ReadInteger(const QString& key, std::int32_t defaultValue) override;
    void WriteInteger(const QString& key, std::int32_t value) override;
    double ReadFloat(const QString& key, double defaultValue) override;
    void WriteFloat(const QString& key, double value) override;
    QString ReadString(const QString& key, const QString& defaultValue) override;
    void WriteString(const QString& key, const QString& value) override;
    bool ReadBool(const QString& key, bool defaultValue) override;
    void WriteBool(const QString& key, bool value) override;
    TDateTime ReadDateTime(const QString& key, TDateTime defaultValue) override;
    void WriteDateTime(const QString& key, TDateTime value) override;
    std::int32_t ReadBinary(const QString& key, void* buffer, std::int32_t bufferSize,
                            const void* defaultBuffer, std::int32_t defaultSize) override;
    void WriteBinary(const QString& key, const void* buffer, std::int32_t size) override;

private:
    // The storage of the node a key names, or nullptr when there is no such node.
    IxiStorage* NodeStorageFor(const QString& key);

    bool modified_ = false;
};
