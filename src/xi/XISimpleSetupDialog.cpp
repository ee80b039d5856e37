// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XISimpleSetupDialog.h"

#include "platform/base/Arithmetic.h"
#include "platform/widgets/DockLayout.h"
#include "platform/widgets/OwnedWidget.h"
#include "platform/widgets/ScreenMetrics.h"
#include "xi/XIBase.h"
#include "xi/XIComponents.h"
#include "xi/XIConstants.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

// The form's design, in pixels at 96 dots per inch.
constexpr QSize designClientSize(182, 153);
constexpr int buttonRowHeight = 37;
constexpr QSize buttonSize(75, 25);
constexpr int buttonTop = 8;
constexpr int buttonRowLeft = 8;
constexpr int buttonGap = 13;      // OK's right edge to Cancel's left edge
constexpr int buttonRowRight = 11; // Cancel's right edge to the form's
constexpr int buttonRowBottom = 4;

int scaledX(int pixels) {
    return platform::roundHalfEven(pixels * platform::screenDotsPerInch().x / 96);
}

int scaledY(int pixels) {
    return platform::roundHalfEven(pixels * platform::screenDotsPerInch().y / 96);
}

QSize scaled(QSize size) {
    return {scaledX(size.width()), scaledY(size.height())};
}

QPushButton* createButton(QWidget& row, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, &row);
    button->setObjectName(name);
    button->setFixedSize(scaled(buttonSize));
    return button;
}

// The buttons keep their distance from the row's top and right edges as the form grows.
void arrangeButtons(QWidget& row, QPushButton& ok, QPushButton& cancel) {
    auto* layout = new QHBoxLayout(&row);
    layout->setContentsMargins(scaledX(buttonRowLeft), scaledY(buttonTop), scaledX(buttonRowRight),
                               scaledY(buttonRowBottom));
    layout->setSpacing(scaledX(buttonGap));
    layout->addStretch();
    layout->addWidget(&ok, 0, Qt::AlignTop);
    layout->addWidget(&cancel, 0, Qt::AlignTop);
}

} // namespace

TfrmOptions::TfrmOptions(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      Panel1(new QWidget(this)), btnOK(createButton(*Panel1, u"btnOK"_s, u"OK"_s)),
      btnCancel(createButton(*Panel1, u"btnCancel"_s, u"Cancel"_s)),
      xiPanel(new TxiInterfacePanel(this)) {
    setObjectName(u"frmOptions"_s);
    setWindowTitle(u"Options"_s);
    setSizeGripEnabled(false);
    Panel1->setObjectName(u"Panel1"_s);
    xiPanel->setObjectName(u"xiPanel"_s);
    xiPanel->SetCaption(u"XI Panel"_s);

    arrangeButtons(*Panel1, *btnOK, *btnCancel);
    btnOK->setDefault(true);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    const QSize client = scaled(designClientSize);
    Panel1->resize(client.width(), scaledY(buttonRowHeight));
    auto* dock = new platform::DockLayout(this);
    dock->addWidget(Panel1, platform::Align::Bottom);
    dock->addWidget(xiPanel, platform::Align::Client);
    platform::resizeWindow(*this, client);
}

void TfrmOptions::showEvent(QShowEvent* event) {
    setFixedSize(size());
    QDialog::showEvent(event);
    KeepWithinScreen();
}

void TfrmOptions::moveEvent(QMoveEvent* event) {
    QDialog::moveEvent(event);
    if (isVisible())
        KeepWithinScreen();
}

// The layout limited the form by an estimate of the frame, and the form is placed over its
// owner: with the real frame, the form moves, or shrinks and scrolls, into the area.
void TfrmOptions::KeepWithinScreen() {
    const QRect placed = platform::clientGeometryWithin(
        platform::availableScreenArea(*this), platform::windowFrameMargins(*this), geometry());
    if (placed == geometry())
        return;
    setFixedSize(placed.size());
    setGeometry(placed);
    platform::realign(*this);
}

bool XIOptionsDialog(const QString& caption, TxiSourceType sourceType, const QString& source,
                     IxiStorage* storage, QWidget* owner) {
    if (!storage)
        throw ExiGeneralError(xi::msgDialogWithoutStorage.toString());
    // A child of its owner, so that the desktop keeps it above the owner and centres it
    // there; should the owner go first, it takes the form with it, exactly once.
    const platform::OwnedWidget<TfrmOptions> form(
        new TfrmOptions(owner ? owner : QApplication::activeWindow()));
    form->setWindowTitle(caption);
    form->xiPanel->SetXISourceType(sourceType);
    form->xiPanel->SetXISource(source);
    form->xiPanel->LoadInterface(storage);
    // A form deleted while it was shown reports Rejected.
    if (form->exec() != QDialog::Accepted)
        return false;
    form->xiPanel->SaveSettings(*storage);
    return true;
}
