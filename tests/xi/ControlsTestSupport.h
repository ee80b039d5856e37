// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the tests of the standard element kinds share: a labeled kind of their own (the
// real text inputs come later), and an interface read from a description and laid out in
// a window of its own.

#include "xi/XIControls.h"

#include <QLineEdit>
#include <QWidget>
#include <memory>
#include <ostream>

// Readable rectangles in test failures; found by argument-dependent lookup.
[[maybe_unused]] static void PrintTo(const TRect& rect, std::ostream* out) {
    *out << "(" << rect.Left << ", " << rect.Top << ", " << rect.Right << ", " << rect.Bottom
         << ")";
}

namespace xitest {

// Registers the standard kinds, the core's test kinds and, once per process:
//   <testedit name [caption] [labelpos] [minwidth] [maxwidth] [height]/>
// TestEditNode, a labeled single-line edit holding text.
void RegisterControlTestElements();

// A labeled kind on a single-line edit; "height" (unscaled) is set by AdjustControl, so
// that a test can make rows of known heights.
class TestEditNode : public TxiLabeledControlNode {
public:
    explicit TestEditNode(TxiBaseControlNode* parent);

    QLineEdit* Edit() const { return ControlAs<QLineEdit>(); }
    int AdjustCalls = 0;

    void ReadAttributes(const platform::XmlNode& element) override;
    void AdjustControl(const TRect& area, bool stretchLast) override;
    void HookControl() override;
    void LoadFromStorage(IxiStorage& storage) override;
    void SaveToStorage(IxiStorage& storage) override;

private:
    int height_ = 0;
};

// A description read into a tree, with a window of its own to place it in.
class TestInterface {
public:
    // body: the elements inside <root>.
    explicit TestInterface(const QString& body);
    ~TestInterface();

    QWidget& Window() { return *window_; }
    TxiRootControlNode& Root() { return *root_; }
    // The first node of that name, as the kind it must be.
    template <class T> T& Node(const QString& name) {
        return dynamic_cast<T&>(*root_->FindNode(name));
    }
    // The root's child at index, as the kind it must be.
    template <class T> T& Child(std::size_t index) {
        return dynamic_cast<T&>(*root_->Children().at(index));
    }

    // Lays the root's children out in the window's whole client area of the given size,
    // which may not grow.
    TRect LayOut(int width, int height);

private:
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<TxiRootControlNode> root_;
};

// Where a widget is in its parent, as a rectangle of edges.
inline TRect EdgesOf(const QWidget& widget) {
    return {widget.x(), widget.y(), widget.x() + widget.width(), widget.y() + widget.height()};
}

} // namespace xitest
