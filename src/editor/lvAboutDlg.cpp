// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvAboutDlg.h"

#include "editor/lvResources.h"
#include "editor/lvScaling.h"
#include "editor/lvVersion.h"
#include "platform/widgets/ScreenMetrics.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <algorithm>
#include <qdrawutil.h>

using namespace Qt::StringLiterals;
using editor::scaled;

namespace {

// A panel framed by a lowered outer and a raised inner bevel, one pixel each.
class BevelPanel : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent* /*event*/) override {
        QPainter painter(this);
        qDrawShadePanel(&painter, rect(), palette(), true, 1);
        qDrawShadePanel(&painter, rect().adjusted(1, 1, -1, -1), palette(), false, 1);
    }
};

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QPoint designPos) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->move(scaled(designPos.x()), scaled(designPos.y()));
    label->adjustSize();
    return label;
}

void addProductName(QWidget* panel) {
    QLabel* productName = addLabel(panel, u"ProductName"_s, u"Lorvane"_s, {159, 8});
    QFont font = editor::designFont(u"Arial"_s, 16);
    font.setBold(true);
    productName->setFont(font);
    QPalette palette = productName->palette();
    palette.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    productName->setPalette(palette);
    productName->adjustSize();
}

void addPicture(QWidget* panel) {
    auto* picture = new QLabel(panel);
    picture->setObjectName(u"ProgramIcon"_s);
    picture->setGeometry(scaled(QRect(8, 8, 128, 128)));
    picture->setScaledContents(true);
    picture->setPixmap(editor::programIcon().pixmap(picture->size()));
}

QWidget* addPanel(QDialog* box) {
    auto* panel = new BevelPanel(box);
    panel->setObjectName(u"Panel1"_s);
    panel->setGeometry(scaled(QRect(8, 8, 337, 145)));
    addPicture(panel);
    addProductName(panel);
    addLabel(panel, u"Description"_s, u"Редактор разработчика для QSP"_s, {159, 33});
    addLabel(panel, u"Version"_s, u"Версия "_s + editor::programVersion(), {159, 66});
    addLabel(panel, u"Author"_s, u"Автор: команда Lorvane"_s, {159, 85});
    addLabel(panel, u"Contact"_s, u"Связь: страница проекта Lorvane"_s, {159, 104});
    return panel;
}

// The texts were laid out for a narrow interface font. With a wider desktop font the panel (and
// the box with it) grows by what the longest text lacks, so that no text is cut off.
int widthShortfall(const QWidget* panel) {
    const int needed = panel->childrenRect().right() + 1 + scaled(8);
    return std::max(0, needed - panel->width());
}

void addOkButton(QDialog* box, int shift) {
    auto* ok = new QPushButton(u"OK"_s, box);
    ok->setObjectName(u"OKButton"_s);
    ok->setGeometry(scaled(QRect(139, 172, 75, 25)).translated(shift, 0));
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, box, &QDialog::accept);
}

} // namespace

TAboutBox::TAboutBox(QWidget* parent) : QDialog(parent) {
    editor::registerResources();
    setWindowTitle(u"О программе"_s);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    QWidget* panel = addPanel(this);
    const int growth = widthShortfall(panel);
    panel->resize(panel->width() + growth, panel->height());
    setFixedSize(scaled(QSize(354, 208)) + QSize(growth, 0));
    addOkButton(this, growth / 2);
    // Centred on the screen, not on the main window; a position set here is kept by QDialog.
    move(platform::availableScreenArea(*this).center() - rect().center());
}
