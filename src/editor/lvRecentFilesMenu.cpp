// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvRecentFilesMenu.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace editor {

RecentFilesMenu::RecentFilesMenu(QWidget* parent) : QMenu(u"Последние файлы"_s, parent) {
    setObjectName(u"mnRecentFiles"_s);
    menuAction()->setObjectName(u"mnRecentFiles"_s);
    setEnabled(false);
}

void RecentFilesMenu::load(IxiStoragePtr storage) {
    storage_ = std::move(storage);
    files_ = readRecentFiles(*storage_);
    keep();
}

void RecentFilesMenu::add(const QString& path) {
    change([&](RecentFiles& files) { files.add(path); });
}

void RecentFilesMenu::remove(const QString& path) {
    change([&](RecentFiles& files) { files.remove(path); });
}

// Another running editor may have changed the kept list since it was shown.
void RecentFilesMenu::change(const RecentFilesChange& change) {
    files_ = changeRecentFiles(*storage_, files_, change);
    keep();
}

// The old items go later: the one chosen may be the one whose signal is running.
void RecentFilesMenu::keep() {
    for (QAction* item : actions()) {
        removeAction(item);
        item->deleteLater();
    }
    int number = 0;
    for (const QString& path : files_.paths()) {
        const QString shown = QDir::toNativeSeparators(path).replace(u'&', u"&&"_s);
        QAction* item = addAction(u"&%1 %2"_s.arg(++number).arg(shown));
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { Q_EMIT fileChosen(path); });
    }
    setEnabled(number > 0);
}

} // namespace editor
