// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIBase.h"

#include <QFrame>
#include <QString>
#include <functional>
#include <memory>

class QPaintEvent;
class QScrollArea;

// The panel through which a window shows a generated settings interface: it reads the
// description named by XISource and XISourceType, lays the controls out inside itself
// (growing its window when XICanResize allows), loads their values from a storage and
// later writes them back. It owns the tree it built. Setting a property takes effect at
// the next LoadInterface.
//
// The controls lie on a surface that fills the panel. Where the interface needs more room
// than the window holding the panel can take (the screen, or the window's own maximum size
// stops it), the surface stays larger than the panel and scrolls inside it; a control that
// takes the keyboard focus scrolls into view.
class TxiInterfacePanel : public QFrame {
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TxiInterfacePanel& sender)>;

    explicit TxiInterfacePanel(QWidget* parent = nullptr);
    ~TxiInterfacePanel() override;

    // Raised whenever the interface's modified state changes.
    TNotifyEvent OnModify;

    // Whether the outermost layout pass may grow the window that holds the panel.
    bool XICanResize() const { return canResize_; }
    void SetXICanResize(bool value) { canResize_ = value; }
    // A file path, a resource name or the XML itself, as XISourceType says.
    const QString& XISource() const { return source_; }
    void SetXISource(const QString& value) { source_ = value; }
    TxiSourceType XISourceType() const { return sourceType_; }
    void SetXISourceType(TxiSourceType value) { sourceType_ = value; }

    // Text shown in the middle of the empty panel, as at design time; LoadInterface clears
    // it, so that it never shows behind the controls.
    const QString& Caption() const { return caption_; }
    void SetCaption(const QString& value);

    // The interface built last, or nullptr.
    TxiRootControlNode* Root() const { return root_.get(); }
    // The window the interface's controls are placed in.
    QWidget* Surface() const { return surface_; }

    // Builds the interface anew (the previous one goes), lays it out and loads its values
    // from storage, or every node's default when storage is nullptr. Redrawing is suspended
    // while the interface is built and laid out, and resumed, with one repaint, whatever
    // happens. Errors of reading and layout leave as exceptions before any value is loaded;
    // a tree built before the layout failed stays until the next LoadInterface. A panel
    // that is docked to an edge, or fills windows none of which stands free, grows nothing:
    // an interface larger than it fails with ExiCantResizeContainer.
    void LoadInterface(IxiStorage* storage);
    // Writes every persistent value into storage, changed or not; then unmodified.
    void SaveSettings(IxiStorage& storage);
    // Reads every persistent value from storage; then unmodified.
    void LoadSettings(IxiStorage& storage);
    // Frees the interface with all its nodes and controls.
    void FreeInterface();
    // Marks the interface unmodified.
    void ClearModified();
    // Reads the description when there is no interface yet.
    void EnsureInterface();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void RootModified();
    void OpenSurface();
    void ShowWholeSurface();
    QSize ScrollBarRoom() const;
    void BringIntoView(QWidget* focused);

    QScrollArea* scroller_; // child of the panel
    QWidget* surface_;      // child of scroller_
    bool canResize_ = true;
    QString source_;
    TxiSourceType sourceType_ = TxiSourceType::stFile;
    QString caption_;
    std::unique_ptr<TxiRootControlNode> root_;
};
