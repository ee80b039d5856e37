// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/lvSourceFormat.h"

// QScintilla's headers use Qt's bare keywords, which this project switches off.
#define signals Q_SIGNALS
#define slots Q_SLOTS
#include <Qsci/qsciscintilla.h>
#undef signals
#undef slots

#include <QAccessible>
#include <QByteArray>
#include <QObject>
#include <functional>
#include <optional>

namespace editor {

// What an editor tells of the changes to its text, and when. Every edit the user makes is told
// as edited(); the program's own loads are not, and reach Scintilla's change notice as one
// insertion once the whole text is in. QScintilla turns every insertion and deletion into an
// accessibility notice whose character offset it counts from the start of the text, whether or
// not anything listens: typing at the end of a big source walked the whole text on every key.
// While no assistive tool listens, the edits the user makes are hidden from that notice and
// reported with the same signal, with the same figures, as soon as each is made: at the next
// change, at a styling request, at the end.
class ChangeNotices : public QObject {
    Q_OBJECT

public:
    // Watches the editor's notices; made before any lexer is set, so that a lexer asked for
    // styles mid-edit sees every change. The editor owns it.
    explicit ChangeNotices(QsciScintilla& editor);

    // Makes an edit with its notices held back and reported once it is made.
    template <typename Edit> void editQuietly(Edit edit);
    // Replaces the whole text with what read() gives the sink, without telling it as an edit.
    // True when it was given a text; when read() throws, the old text stays and it passes on.
    bool load(const std::function<void(SourceTextSink&)>& read);

Q_SIGNALS:
    // A change of the text that is not the program's own load.
    void edited();

private:
    // An insertion or deletion the editor announced before making it, reported once made.
    struct HeldChange {
        int position = 0;
        int type = 0;
        int length = 0;
        int linesBefore = 0;
        QByteArray deleted;
    };

    // Hides what Scintilla tells of changes once made; gives the mask to restore.
    long hideMadeChanges();
    void restoreMadeChanges(long mask);
    void holdChange(int position, int type, int length);
    void reportHeldChange();

    QsciScintilla& editor_;
    bool loading_ = false;
    int quietEdits_ = 0;
    std::optional<HeldChange> held_;
};

template <typename Edit> void ChangeNotices::editQuietly(Edit edit) {
    if (quietEdits_ > 0 || QAccessible::isActive()) {
        edit();
        return;
    }
    const long mask = hideMadeChanges();
    ++quietEdits_;
    edit();
    --quietEdits_;
    restoreMadeChanges(mask);
}

} // namespace editor
