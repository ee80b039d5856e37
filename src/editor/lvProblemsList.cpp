// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvProblemsList.h"

#include "editor/lvScaling.h"

#include <QBrush>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

constexpr int visibleRows = 6;

} // namespace

ProblemsList::ProblemsList(QWidget* parent) : QWidget(parent) {
    setObjectName(u"pnlProblems"_s);
    title_ = new QLabel(u"Проблемы"_s);
    auto* close = new QToolButton;
    close->setObjectName(u"btnCloseProblems"_s);
    close->setText(u"✕"_s);
    close->setToolTip(u"Закрыть (Esc)"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    list_ = new QListWidget;
    list_->setObjectName(u"lwProblems"_s);
    list_->setUniformItemSizes(true);
    list_->installEventFilter(this);
    // A single click jumps, as a row of a list of results does.
    connect(list_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { choose(list_->row(item)); });

    auto* header = new QHBoxLayout;
    header->addWidget(title_, 1);
    header->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(4), scaled(2), scaled(2), scaled(2));
    layout->setSpacing(scaled(2));
    layout->addLayout(header);
    layout->addWidget(list_);
    list_->setFixedHeight(list_->fontMetrics().height() * visibleRows + 2 * list_->frameWidth() +
                          scaled(4));
    // The editor above takes what height there is; the list keeps its own.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    hide();
}

QString ProblemsList::rowText(const qsp::Problem& problem) {
    return u"строка %1: %2"_s.arg(problem.line + 1).arg(problem.message);
}

void ProblemsList::setProblems(const std::vector<qsp::Problem>& problems) {
    problems_ = problems;
    list_->clear();
    const QIcon error = style()->standardIcon(QStyle::SP_MessageBoxCritical);
    const QIcon warning = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    for (const qsp::Problem& problem : problems_) {
        auto* item = new QListWidgetItem(problem.severity == qsp::Severity::Error ? error : warning,
                                         rowText(problem), list_);
        item->setData(Qt::UserRole, int(problem.severity));
    }
    title_->setText(u"Проблемы: %1"_s.arg(problems_.size()));
}

void ProblemsList::open(int row) {
    show();
    if (row >= 0 && row < list_->count())
        list_->setCurrentRow(row);
    else if (list_->currentRow() < 0 && list_->count() > 0)
        list_->setCurrentRow(0);
}

void ProblemsList::choose(int row) {
    if (row >= 0 && row < int(problems_.size()))
        Q_EMIT problemChosen(problems_[std::size_t(row)]);
}

void ProblemsList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        hide();
        return;
    }
    QWidget::keyPressEvent(event);
}

bool ProblemsList::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(list_->currentRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
