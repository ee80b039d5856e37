// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvErrorDetailsDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace editor {
namespace {

// Room for about this many columns and lines of the details when the dialog opens.
constexpr int initialColumns = 88;
constexpr int initialLines = 28;

QLabel* iconLabel(const QStyle& style) {
    auto* label = new QLabel;
    const int size = style.pixelMetric(QStyle::PM_MessageBoxIconSize);
    label->setPixmap(style.standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
    label->setAlignment(Qt::AlignTop);
    return label;
}

} // namespace

// The details, seen from their end; a view at the end stays there as it is resized, so that the
// last lines stay in view however the dialog is laid out or enlarged.
class DetailsView : public QPlainTextEdit {
public:
    explicit DetailsView(const QString& details) {
        setObjectName(u"edDetails"_s);
        setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        setLineWrapMode(QPlainTextEdit::NoWrap);
        setReadOnly(true);
        setPlainText(details);
    }

    void scrollToEnd() { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        const bool atEnd = verticalScrollBar()->value() == verticalScrollBar()->maximum();
        QPlainTextEdit::resizeEvent(event);
        if (atEnd)
            scrollToEnd();
    }
};

ErrorDetailsDialog::ErrorDetailsDialog(const QString& text, const QString& details, QWidget* parent)
    : QDialog(parent), details_(new DetailsView(details)) {
    setWindowTitle(QGuiApplication::applicationDisplayName());
    setSizeGripEnabled(true);
    auto* message = new QLabel(text);
    message->setObjectName(u"lbMessage"_s);
    message->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* header = new QHBoxLayout;
    header->addWidget(iconLabel(*style()));
    header->addWidget(message, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(details_, 1);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setFocus();
    const QFontMetrics metrics(details_->font());
    resize(sizeHint().expandedTo(QSize(metrics.horizontalAdvance(u'0') * initialColumns,
                                       metrics.lineSpacing() * initialLines)));
}

void ErrorDetailsDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    details_->scrollToEnd();
}

} // namespace editor
