// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XIComponents.h"

#include "platform/widgets/DockLayout.h"
#include "xi/XIConstruct.h"
#include "xi/XIControls.h"
#include "xi/XIJvControls.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>

namespace {

// Keeps a window from redrawing while it lives; afterwards the window and all its children
// are drawn once, background included, however the scope was left.
class RedrawSuspension {
public:
    explicit RedrawSuspension(QWidget& window) : window_(window) {
        window_.setUpdatesEnabled(false);
    }
    ~RedrawSuspension() {
        window_.setUpdatesEnabled(true);
        window_.update();
    }
    RedrawSuspension(const RedrawSuspension&) = delete;
    RedrawSuspension& operator=(const RedrawSuspension&) = delete;

private:
    QWidget& window_;
};

} // namespace

TxiInterfacePanel::TxiInterfacePanel(QWidget* parent)
    : QFrame(parent), scroller_(new QScrollArea(this)), surface_(new QWidget) {
    scroller_->setFrameShape(QFrame::NoFrame);
    // Tab goes from control to control; the view follows the focus.
    scroller_->setFocusPolicy(Qt::NoFocus);
    scroller_->setWidget(surface_);
    // Until there is an interface, the panel shows its design caption.
    scroller_->hide();
    auto* dock = new platform::DockLayout(this);
    dock->addWidget(scroller_, platform::Align::Client);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* focused) { BringIntoView(focused); });
}

TxiInterfacePanel::~TxiInterfacePanel() {
    // The controls are the panel's Qt children, but the nodes own them: free the tree
    // while the panel is still whole.
    FreeInterface();
}

void TxiInterfacePanel::SetCaption(const QString& value) {
    caption_ = value;
    update();
}

void TxiInterfacePanel::LoadInterface(IxiStorage* storage) {
    {
        const RedrawSuspension suspension(*this);
        FreeInterface();
        SetCaption({});
        EnsureInterface();
        OpenSurface();
        LayoutChildren(*surface_, TRect{}, *root_, false, canResize_);
        ShowWholeSurface();
    }
    if (storage) {
        LoadSettings(*storage);
        return;
    }
    // Without a storage every node shows its default, and nothing is written anywhere.
    const IxiStoragePtr defaults = TxiMemoryStorage::CreateStorage();
    LoadSettings(*defaults);
}

void TxiInterfacePanel::SaveSettings(IxiStorage& storage) {
    if (!root_)
        return;
    SaveTree(*root_, storage);
    ClearModified();
}

void TxiInterfacePanel::LoadSettings(IxiStorage& storage) {
    if (!root_)
        return;
    LoadTree(*root_, storage);
    ClearModified();
}

void TxiInterfacePanel::FreeInterface() {
    root_.reset();
}

void TxiInterfacePanel::ClearModified() {
    if (!root_)
        return;
    TxiNodeMessage message = InitMessage(xmClearModified);
    root_->HandleMessage(message);
}

void TxiInterfacePanel::EnsureInterface() {
    if (root_)
        return;
    RegisterStandardControls();
    RegisterExtendedControls();
    root_ = ParseInterface(sourceType_, source_);
    root_->OnModify = [this](TxiRootControlNode&) { RootModified(); };
}

void TxiInterfacePanel::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.drawText(contentsRect(), Qt::AlignCenter, caption_);
}

// The surface starts as large as the panel, scrolled to its start, and grows with the
// layout.
void TxiInterfacePanel::OpenSurface() {
    scroller_->show();
    platform::realign(*this);
    scroller_->horizontalScrollBar()->setValue(0);
    scroller_->verticalScrollBar()->setValue(0);
    surface_->resize(scroller_->size());
}

// The window holding the panel grows by what the layout added to the surface, as far as it
// can; then, where the surface still scrolls, by the room its scroll bars take.
void TxiInterfacePanel::ShowWholeSurface() {
    const QSize missing = (surface_->size() - scroller_->size()).expandedTo({0, 0});
    if (missing.isNull())
        return;
    QWidget& window = ResizeTarget(*this);
    const auto growBy = [&window](QSize more) {
        platform::resizeWindow(window, window.size() + more.expandedTo({0, 0}));
    };
    growBy(missing);
    if (const QSize bars = ScrollBarRoom(); !bars.isNull())
        growBy(surface_->size() + bars - scroller_->size());
}

// The room the scroll bars that the surface needs in the panel's present size take.
QSize TxiInterfacePanel::ScrollBarRoom() const {
    const int extent =
        scroller_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroller_);
    const QSize view = scroller_->size();
    const QSize surface = surface_->size();
    bool vertical = surface.height() > view.height();
    const bool horizontal = surface.width() > view.width() - (vertical ? extent : 0);
    vertical = vertical || surface.height() > view.height() - (horizontal ? extent : 0);
    return {vertical ? extent : 0, horizontal ? extent : 0};
}

void TxiInterfacePanel::BringIntoView(QWidget* focused) {
    if (focused && surface_->isAncestorOf(focused))
        scroller_->ensureWidgetVisible(focused);
}

void TxiInterfacePanel::RootModified() {
    if (OnModify)
        OnModify(*this);
}
