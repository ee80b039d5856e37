// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvChangeNotices.h"

#include <QScopedValueRollback>
#include <utility>

namespace editor {

namespace {

using Sci = QsciScintillaBase;

constexpr qsizetype kLoadingSlack = 4096;

// What Scintilla tells of an insertion or deletion once it is made; an edit made quietly hides
// these from it (so from QScintilla's accessibility notice) and keeps the notices given before.
constexpr long kMadeChangeBits =
    Sci::SC_MOD_INSERTTEXT | Sci::SC_MOD_DELETETEXT | Sci::SC_PERFORMED_USER |
    Sci::SC_PERFORMED_UNDO | Sci::SC_PERFORMED_REDO | Sci::SC_MULTISTEPUNDOREDO |
    Sci::SC_LASTSTEPINUNDOREDO | Sci::SC_MULTILINEUNDOREDO | Sci::SC_STARTACTION;
constexpr int kComingChangeBits = Sci::SC_MOD_BEFOREINSERT | Sci::SC_MOD_BEFOREDELETE;

// Takes a text read into the editor a piece at a time. The new text goes in after the old one,
// which stays until the new one is all in: a read that fails takes out what it gave, and the
// document is as it was, caret, view and undo history included. Appending keeps the caret and the
// view where they are; both take an explicit length, so a NUL character in a file survives. The
// insertions are hidden from Scintilla's notices while they come, since QScintilla would count
// the whole text so far for each (see editQuietly), and told as one, after the old text is
// deleted.
class LoadingSink : public SourceTextSink {
public:
    explicit LoadingSink(QsciScintilla& editor) : editor_(editor) {}

    void reserve(qsizetype size) override {
        start();
        // The room is taken at once, so that the text is not copied each time it outgrows its
        // buffer; a little more than the text, since Scintilla grows a full buffer, a copy of it,
        // as soon as anything reads the whole text at once.
        editor_.SendScintilla(Sci::SCI_ALLOCATE,
                              static_cast<unsigned long>(oldLength_ + size + kLoadingSlack));
    }

    void append(QByteArrayView utf8) override {
        start();
        editor_.SendScintilla(Sci::SCI_APPENDTEXT, static_cast<unsigned long>(utf8.size()),
                              utf8.data());
    }

    // Puts the text taken in place of the old one and tells of it; false when it was given
    // nothing, and the old text stays.
    bool finish() {
        if (!mask_)
            return false;
        editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, *std::exchange(mask_, std::nullopt));
        editor_.SendScintilla(Sci::SCI_DELETERANGE, 0UL, oldLength_);
        editor_.SendScintilla(Sci::SCI_SETEMPTYSELECTION, 0UL);
        editor_.SendScintilla(Sci::SCI_SETFIRSTVISIBLELINE, 0UL);
        const long length = editor_.SendScintilla(Sci::SCI_GETLENGTH);
        if (length == 0)
            return true;
        const auto* text = reinterpret_cast<const char*>(
            editor_.SendScintilla(Sci::SCI_GETRANGEPOINTER, 0, length));
        Q_EMIT editor_.SCN_MODIFIED(0, Sci::SC_MOD_INSERTTEXT | Sci::SC_PERFORMED_USER, text,
                                    int(length), editor_.lines() - 1, 0, 0, 0, 0, 0);
        return true;
    }

    // Takes out what the failed reading gave.
    void drop() {
        if (!mask_)
            return;
        editor_.SendScintilla(Sci::SCI_DELETERANGE, oldLength_,
                              editor_.SendScintilla(Sci::SCI_GETLENGTH) - oldLength_);
        editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, *std::exchange(mask_, std::nullopt));
    }

private:
    void start() {
        if (mask_)
            return;
        oldLength_ = editor_.SendScintilla(Sci::SCI_GETLENGTH);
        mask_ = editor_.SendScintilla(Sci::SCI_GETMODEVENTMASK);
        editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, 0UL);
    }

    QsciScintilla& editor_;
    // The change notices the editor gave before the first piece.
    std::optional<long> mask_;
    // Where the old text ends and the new one begins.
    long oldLength_ = 0;
};

} // namespace

ChangeNotices::ChangeNotices(QsciScintilla& editor) : QObject(&editor), editor_(editor) {
    connect(&editor, &QsciScintilla::textChanged, this, [this] {
        if (!loading_)
            Q_EMIT edited();
    });
    connect(&editor, &QsciScintillaBase::SCN_MODIFIED, this,
            [this](int position, int type, const char*, int length) {
                holdChange(position, type, length);
            });
    connect(&editor, &QsciScintillaBase::SCN_STYLENEEDED, this, &ChangeNotices::reportHeldChange);
}

bool ChangeNotices::load(const std::function<void(SourceTextSink&)>& read) {
    const QScopedValueRollback notAnEdit(loading_, true);
    LoadingSink sink(editor_);
    try {
        read(sink);
    } catch (...) {
        sink.drop();
        throw;
    }
    return sink.finish();
}

long ChangeNotices::hideMadeChanges() {
    const long mask = editor_.SendScintilla(Sci::SCI_GETMODEVENTMASK);
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, mask & ~kMadeChangeBits);
    return mask;
}

void ChangeNotices::restoreMadeChanges(long mask) {
    editor_.SendScintilla(Sci::SCI_SETMODEVENTMASK, mask);
    reportHeldChange();
}

void ChangeNotices::holdChange(int position, int type, int length) {
    if (quietEdits_ == 0 || !(type & kComingChangeBits))
        return;
    // A change is announced once the one before it is complete.
    reportHeldChange();
    HeldChange change{position, type, length, editor_.lines(), {}};
    if (type & Sci::SC_MOD_BEFOREDELETE)
        change.deleted = QByteArray(reinterpret_cast<const char*>(editor_.SendScintilla(
                                        Sci::SCI_GETRANGEPOINTER, position, length)),
                                    length);
    held_ = std::move(change);
}

void ChangeNotices::reportHeldChange() {
    if (!held_)
        return;
    const HeldChange change = *std::exchange(held_, std::nullopt);
    const bool inserted = change.type & Sci::SC_MOD_BEFOREINSERT;
    const int type = (change.type & ~kComingChangeBits) |
                     (inserted ? Sci::SC_MOD_INSERTTEXT : Sci::SC_MOD_DELETETEXT);
    const char* text = inserted ? reinterpret_cast<const char*>(editor_.SendScintilla(
                                      Sci::SCI_GETRANGEPOINTER, change.position, change.length))
                                : change.deleted.constData();
    Q_EMIT editor_.SCN_MODIFIED(change.position, type, text, change.length,
                                editor_.lines() - change.linesBefore, 0, 0, 0, 0, 0);
}

} // namespace editor
