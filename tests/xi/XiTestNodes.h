// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small element kinds that exist only for the tests of the framework's core: the real
// kinds come with their own tests.

#include "platform/widgets/OwnedWidget.h"
#include "platform/widgets/ScreenMetrics.h"
#include "xi/XIBase.h"
#include "xi/XIStorage.h"

#include <QWidget>
#include <map>
#include <optional>
#include <ostream>
#include <vector>

// Readable texts in test failures; found by argument-dependent lookup in QString's namespace.
[[maybe_unused]] static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace xitest {

// Registers the kinds below once per process:
//   <box name width height side/> TestBoxNode, a fixed-size widget with a text value
//   <panel [name] [closed]>...   TestPanelNode, a container laid out like a group
//   <plain>...</plain>           TestPlainNode, a node without value that holds children
void RegisterTestElements();

// What the test nodes did, in order: "create:<name>" when a control was created,
// "load:<name>" and "save:<name>" for every value loaded or saved.
std::vector<QString>& Log();

// A screen of the given dots per inch, with descriptions written at 96, while it lives;
// afterwards the real screen's scale again.
class ScopedScreen {
public:
    ScopedScreen(double dpiX, double dpiY);
    ~ScopedScreen();
    ScopedScreen(const ScopedScreen&) = delete;
    ScopedScreen& operator=(const ScopedScreen&) = delete;

private:
    std::optional<platform::ScreenDpiOverride> override_;
};

// A memory storage that counts the reads and the writes of every key.
class CountingStorage : public TxiMemoryStorage {
public:
    CountingStorage();

    std::map<QString, int> reads;
    std::map<QString, int> writes;
};

// How one Place call went.
struct PlaceCall {
    TRect area;
    bool stretchLast;
    QPoint cursor;
};

// A persistent node showing a fixed-size widget; its value is plain text.
class TestBoxNode : public TxiPersistentControlNode {
public:
    using TxiPersistentControlNode::TxiPersistentControlNode;

    QString Value;                         // what the control "shows"
    std::map<QString, QString> Properties; // any property name is known
    int Side = 0;                          // index of "side" in left, right
    std::vector<PlaceCall> placeCalls;

    QWidget* control() const { return control_.get(); }

    QVariant GetProperty(const QString& name) const override;
    void SetProperty(const QString& name, const QVariant& value) override;
    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    void EnabledChanged() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    int width_ = 0;
    int height_ = 0;
    platform::OwnedWidget<QWidget> control_;
};

// A nameless-allowed container: a borderless panel whose children are laid out inside
// it without resizing. With closed="true" it keeps enabling and disabling messages out
// of its subtree, as a switched-off check box does.
class TestPanelNode : public TxiPersistentControlNode {
public:
    explicit TestPanelNode(TxiBaseControlNode* parent);

    QWidget* panel() const { return panel_.get(); }

    void CreateControl() override;
    void DestroyControl() override;
    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
    bool PassesToChildren(const TxiNodeMessage& message) const override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    bool closed_ = false;
    platform::OwnedWidget<QWidget> panel_;
};

// A node without a value that still holds children.
class TestPlainNode : public TxiBaseControlNode {
public:
    using TxiBaseControlNode::TxiBaseControlNode;

    void Place(QWidget& parentWindow, const TRect& area, bool stretchLast, QPoint& cursor) override;
    void ReadAttributes(const platform::XmlNode& element) override;
};

// The nodes of a tree in document order, parents before children, the root left out.
std::vector<TxiBaseControlNode*> NodesOf(TxiBaseControlNode& root);

template <class T> T& NodeAs(TxiBaseControlNode* node) {
    return dynamic_cast<T&>(*node);
}

} // namespace xitest
