// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvOutsideChangeBar.h"

#include "editor/lvScaling.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// Each template takes the file's path, with native separators, in place of %1 when tell fills it
// in.
const QString changedMessage =
    u"Файл «%1» изменён другой программой. В редакторе есть несохранённые правки."_s;
const QString deletedMessage =
    u"Файл «%1» удалён или переименован другой программой. Текст остался только в редакторе."_s;
const QString unreadableMessage =
    u"Файл «%1» больше не читается: другая программа закрыла к нему доступ."_s;
constexpr int iconSize = 16;

// The access letters avoid those of the menu bar (Ф, Р, З, Е, П), which Alt also opens.
QPushButton* button(const QString& name, const QString& text) {
    // The button keeps its design name so it can be found by it; with auto-default off, it is not
    // made the default button when it takes focus.
    auto* pushButton = new QPushButton(text);
    pushButton->setObjectName(name);
    pushButton->setAutoDefault(false);
    return pushButton;
}

} // namespace

OutsideChangeBar::OutsideChangeBar(QWidget& focusAfter, QWidget* parent)
    : QFrame(parent), focusAfter_(focusAfter) {
    setObjectName(u"pnlOutsideChange"_s);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    // Autofill makes the frame paint its Window colour, so the light background and black text
    // show whatever the desktop theme.
    QPalette colours = palette();
    colours.setColor(QPalette::Window, QColor(0xfc, 0xf3, 0xcf));
    colours.setColor(QPalette::WindowText, Qt::black);
    setPalette(colours);

    lbIcon_ = new QLabel;
    lbMessage_ = new QLabel;
    lbMessage_->setObjectName(u"lbOutsideChange"_s);
    lbMessage_->setWordWrap(true);
    // A long path wraps rather than widening the window.
    lbMessage_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    btnReload_ = button(u"btnOutsideReload"_s, u"Загрузить за&ново"_s);
    btnSaveMine_ = button(u"btnOutsideSaveMine"_s, u"&Сохранить мою версию"_s);
    btnClose_ = button(u"btnOutsideClose"_s, u"За&крыть сообщение"_s);
    connect(btnReload_, &QPushButton::clicked, this, &OutsideChangeBar::reloadChosen);
    connect(btnSaveMine_, &QPushButton::clicked, this, &OutsideChangeBar::saveMineChosen);
    connect(btnClose_, &QPushButton::clicked, this, &OutsideChangeBar::closeMessage);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(scaled(6), scaled(3), scaled(6), scaled(3));
    layout->addWidget(lbIcon_);
    layout->addWidget(lbMessage_, 1);
    for (QPushButton* each : {btnReload_, btnSaveMine_, btnClose_})
        layout->addWidget(each);
    // The bar stays hidden until tell is given a change other than None.
    hide();
}

void OutsideChangeBar::tell(DiskChange change, const QString& path) {
    const QString shownPath = QDir::toNativeSeparators(path);
    switch (change) {
    // None only hides the bar and returns before the icon and buttons are set; the old text stays
    // in the label, which message hides.
    case DiskChange::None:
        hide();
        return;
    case DiskChange::Changed:
        lbMessage_->setText(changedMessage.arg(shownPath));
        break;
    case DiskChange::Deleted:
        lbMessage_->setText(deletedMessage.arg(shownPath));
        break;
    case DiskChange::Unreadable:
        lbMessage_->setText(unreadableMessage.arg(shownPath));
        break;
    }
    // A changed file gets the information icon; a deleted or unreadable file gets the warning
    // icon.
    const QStyle::StandardPixmap icon = change == DiskChange::Changed
                                            ? QStyle::SP_MessageBoxInformation
                                            : QStyle::SP_MessageBoxWarning;
    lbIcon_->setPixmap(style()->standardIcon(icon).pixmap(scaled(iconSize)));
    // Reloading makes sense only when the file still exists and can be read, so only Changed
    // offers it; saving the user's version is offered in every case.
    btnReload_->setVisible(change == DiskChange::Changed);
    show();
}

QString OutsideChangeBar::message() const {
    return isHidden() ? QString() : lbMessage_->text();
}

void OutsideChangeBar::keyPressEvent(QKeyEvent* event) {
    // Only Esc without modifiers closes the message; any other key goes to QFrame.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        closeMessage();
        return;
    }
    QFrame::keyPressEvent(event);
}

void OutsideChangeBar::closeMessage() {
    // Focus is checked before hiding, because hiding a focused child moves focus away. It is sent
    // back only if it was inside the bar, so focus held elsewhere is left alone.
    const bool hadFocus = isAncestorOf(QApplication::focusWidget());
    hide();
    if (hadFocus)
        focusAfter_.setFocus();
}

} // namespace editor
