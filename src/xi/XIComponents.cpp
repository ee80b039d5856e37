#include "xi/XIComponents.h"

#include "xi/XIConstruct.h"
#include "xi/XIControls.h"
#include "xi/XIJvControls.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QPainter>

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

TxiInterfacePanel::TxiInterfacePanel(QWidget* parent) : QFrame(parent) {}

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
        LayoutChildren(*this, TRect{}, *root_, false, canResize_);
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

void TxiInterfacePanel::RootModified() {
    if (OnModify)
        OnModify(*this);
}
