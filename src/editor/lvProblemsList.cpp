// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvProblemsList.h"

#include "editor/lvScaling.h"

#include <QAbstractListModel>
#include <QBrush>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace editor {

namespace {

// The list's fixed height is computed at construction to hold this many rows of its font.
constexpr int visibleRows = 6;

} // namespace

// Holds no rows of its own: it reads the panel's problems_ through a reference, so it must be
// reset each time that vector is replaced, and the view then asks data only for the rows it draws.
class ProblemsList::Rows : public QAbstractListModel {
public:
    // The owner is also the Qt parent, so the model is deleted with the widget whose vector it
    // refers to; the two icons come from the owner's style once.
    Rows(const std::vector<qsp::Problem>& problems, QWidget& owner)
        : QAbstractListModel(&owner), problems_(problems),
          error_(owner.style()->standardIcon(QStyle::SP_MessageBoxCritical)),
          warning_(owner.style()->standardIcon(QStyle::SP_MessageBoxWarning)) {}

    // The problems have changed under the model.
    void reset() {
        // Nothing happens between the two calls because the vector has already been replaced; the
        // pair only makes the view drop what it knew and ask rowCount and data again.
        beginResetModel();
        endResetModel();
    }

    // A flat list: only the invisible root has rows.
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(problems_.size());
    }

    QVariant data(const QModelIndex& index, int role) const override {
        // Rejects an invalid index, including one whose row is past the end, so the row read below
        // is within problems_.
        if (!checkIndex(index, CheckIndexOption::IndexIsValid))
            return {};
        const qsp::Problem& problem = problems_[std::size_t(index.row())];
        switch (role) {
        case Qt::DisplayRole:
            return rowText(problem);
        case Qt::DecorationRole:
            // Any severity other than Error shows the warning icon.
            return problem.severity == qsp::Severity::Error ? error_ : warning_;
        default:
            return {};
        }
    }

private:
    const std::vector<qsp::Problem>& problems_;
    QIcon error_;
    QIcon warning_;
};

ProblemsList::ProblemsList(QWidget* parent) : QWidget(parent) {
    setObjectName(u"pnlProblems"_s);
    title_ = new QLabel(u"Проблемы"_s);
    auto* close = new QToolButton;
    close->setObjectName(u"btnCloseProblems"_s);
    close->setText(u"✕"_s);
    close->setToolTip(u"Закрыть (Esc)"_s);
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &QWidget::hide);
    list_ = new QListView;
    list_->setObjectName(u"lwProblems"_s);
    list_->setUniformItemSizes(true);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // problems_ is still empty here, so the list starts with no rows.
    rows_ = new Rows(problems_, *this);
    list_->setModel(rows_);
    // Lets Return and Enter pressed in the list reach eventFilter before the view handles them.
    list_->installEventFilter(this);
    // A single click jumps, as a row of a list of results does.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { choose(index.row()); });

    auto* header = new QHBoxLayout;
    header->addWidget(title_, 1);
    header->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(scaled(4), scaled(2), scaled(2), scaled(2));
    layout->setSpacing(scaled(2));
    layout->addLayout(header);
    layout->addWidget(list_);
    // For example, a 16-pixel font, a 1-pixel frame and scaled(4) of 4 give 16 × 6 + 2 + 4 = 102
    // pixels.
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
    // The copy replaces the vector the model reads, so the reset must come before the view reads
    // again.
    problems_ = problems;
    rows_->reset();
    title_->setText(u"Проблемы: %1"_s.arg(problems_.size()));
}

void ProblemsList::open(int row) {
    show();
    // A row out of range, such as the default -1, keeps the current row when there is one, else
    // takes the first; an empty list is shown with no current row.
    if (row >= 0 && row < rows_->rowCount())
        list_->setCurrentIndex(rows_->index(row));
    else if (!list_->currentIndex().isValid() && rows_->rowCount() > 0)
        list_->setCurrentIndex(rows_->index(0));
}

void ProblemsList::choose(int row) {
    // An invalid current index gives row -1, so Enter with no current row emits nothing.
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
    // Only the list's key presses are handled; both Return and keypad Enter choose the current
    // row, and returning true keeps the view from acting on them.
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            choose(list_->currentIndex().row());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
