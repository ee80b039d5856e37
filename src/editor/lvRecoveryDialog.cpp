// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecoveryDialog.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace editor {

// Builds one list row per offer, in the order given, so a row's number is also the offer's index
// in the vector; RecoveryAnswer::index relies on that to point back into offers.
RecoveryDialog::RecoveryDialog(const std::vector<LeftRecovery>& offers, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(u"Восстановление несохранённых правок"_s);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new QLabel(u"Lorvane завершился, не сохранив правки. Их можно восстановить:"_s, this));
    list_ = new QListWidget(this);
    list_->setObjectName(u"lbRecoveries"_s);
    for (const LeftRecovery& offer : offers)
        list_->addItem(offerText(offer));
    // Selects the last row, which is the newest when the offers come sorted oldest first as
    // claimLeft() returns them; with no offers the row is -1 and nothing is selected.
    list_->setCurrentRow(int(offers.size()) - 1);
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    // Each button only calls choose() with its action; the box's own accepted and rejected signals
    // are left unconnected, so the answer is always set before the dialog closes by a button.
    const auto addButton = [&](const QString& text, QDialogButtonBox::ButtonRole role,
                               RecoveryAnswer::Action action) {
        QPushButton* button = buttons->addButton(text, role);
        connect(button, &QPushButton::clicked, this, [this, action] { choose(action); });
        return button;
    };
    addButton(u"Восстановить"_s, QDialogButtonBox::AcceptRole, RecoveryAnswer::Restore)
        ->setDefault(true);
    addButton(u"Удалить"_s, QDialogButtonBox::DestructiveRole, RecoveryAnswer::Delete);
    addButton(u"Позже"_s, QDialogButtonBox::RejectRole, RecoveryAnswer::Later);
    layout->addWidget(buttons);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            [this] { choose(RecoveryAnswer::Restore); });
}

QString RecoveryDialog::offerText(const LeftRecovery& offer) {
    const QString document =
        offer.fileName.isEmpty() ? u"новый документ"_s : QDir::toNativeSeparators(offer.fileName);
    return u"%1 — %2"_s.arg(document, offer.time.toLocalTime().toString(u"dd.MM.yyyy HH:mm:ss"_s));
}

void RecoveryDialog::choose(RecoveryAnswer::Action action) {
    // With no row selected, currentRow() is -1 and the index falls back to 0; Later rejects, so
    // exec() returns Rejected just as a closed window does.
    answer_ = {action, std::max(list_->currentRow(), 0)};
    if (action == RecoveryAnswer::Later)
        reject();
    else
        accept();
}

} // namespace editor
