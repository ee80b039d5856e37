// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvQspLexer.h"

#include "editor/lvSourceFormat.h"
#include "platform/base/Exception.h"
#include "platform/base/Utf8.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using syntax::SynState;
using syntax::SynToken;

namespace editor {

namespace {

// Styles 32 and up are the editor's own (default text, line numbers, braces...), so the
// rules may use the 32 styles below them.
constexpr int kMaxStyles = 32;

// A line's record: a "valid" flag and the ranges the line started and ended in, 15 bits
// each. 0, the value of a line never recorded, is never valid.
constexpr int kValidLine = 1 << 30;
constexpr int kRangeBits = 15;
constexpr int kRangeMask = (1 << kRangeBits) - 1;

// Enough lines per styling call that the calls cost nothing, little enough memory.
constexpr qsizetype kStyleBatchBytes = 256 * 1024;

// Each style the rules use has a twin that looks the same, numbered after the editor's own
// styles.
constexpr int kTwinStyleOffset = QsciScintillaBase::STYLE_LASTPREDEFINED + 1;
// Scintilla keeps the measured widths only of pieces of text shorter than this.
constexpr int kCachedPieceBytes = 30;

int encodeRecord(SynState start, SynState end) {
    return kValidLine | (start.range << kRangeBits) | end.range;
}

// Writes each token's style over its bytes, never past the line's own bytes.
void fillTokenStyles(char* styles, const QString& text, int byteCount,
                     const std::vector<SynToken>& tokens) {
    const bool oneBytePerCharacter = text.size() == byteCount;
    int styled = 0;
    for (const SynToken& token : tokens) {
        const QStringView piece = QStringView(text).sliced(token.start, token.length);
        const int length =
            oneBytePerCharacter ? int(piece.size()) : int(platform::utf8::utf8Size(piece));
        const int clamped = std::min(length, byteCount - styled);
        std::fill_n(styles + styled, clamped, char(token.attribute));
        styled += clamped;
    }
}

bool isSpaceOrTab(char byte) {
    return byte == ' ' || byte == '\t';
}

// The place after the next spaces and tabs from i on, where a word starts, or end.
int nextWordStart(const char* bytes, int i, int end) {
    while (i < end && !isSpaceOrTab(bytes[i]))
        ++i;
    while (i < end && isSpaceOrTab(bytes[i]))
        ++i;
    return i;
}

// Scintilla measures a line one run of a style at a time, and for a big source measuring is
// most of what wrapping in the background costs: Qt lays out each run as a paragraph of its own.
// It keeps the widths of short runs only, so the words of long strings and comments, which recur
// all through a source, were measured again on every line. A long run therefore changes to the
// twin style at every other word: each word is measured alone, once while it stays in
// Scintilla's cache. The changes come only where a word follows a space, where word wrap may
// break the line anyway, so the rows are the same, and in a font without kerning across a space,
// so is every character's place.
void splitLongRuns(char* styles, const char* bytes, int length) {
    for (int runStart = 0; runStart < length;) {
        const char style = styles[runStart];
        int runEnd = runStart + 1;
        while (runEnd < length && styles[runEnd] == style)
            ++runEnd;
        if (runEnd - runStart >= kCachedPieceBytes) {
            bool twin = false;
            for (int word = nextWordStart(bytes, runStart, runEnd); word < runEnd;) {
                const int nextWord = nextWordStart(bytes, word, runEnd);
                twin = !twin;
                if (twin)
                    std::fill(styles + word, styles + nextWord, char(style + kTwinStyleOffset));
                word = nextWord;
            }
        }
        runStart = runEnd;
    }
}

QByteArray asciiWordCharacters() {
    QByteArray characters;
    for (char c = 33; c < 127; ++c) {
        if (!syntax::SynUniSyn::isDelimiter(QChar::fromLatin1(c)))
            characters += c;
    }
    return characters;
}

} // namespace

QspLexer::QspLexer(std::unique_ptr<const syntax::SynUniSyn> rules, QObject* parent)
    : QsciLexerCustom(parent), rules_(std::move(rules)), wordCharacters_(asciiWordCharacters()) {
    if (!rules_->isPrepared())
        throw platform::Exception(u"The highlighter rules are not prepared."_s);
    if (rules_->attributes().size() > std::size_t(kMaxStyles) ||
        rules_->rangeCount() > kRangeMask + 1)
        throw platform::Exception(u"The highlighter rules need more styles than the editor has."_s);

    const syntax::SynAttributes& text = rules_->rootRange().textAttributes();
    if (text.foreground.isValid())
        setDefaultColor(text.foreground);
    if (text.background.isValid())
        setDefaultPaper(text.background);
}

const char* QspLexer::language() const {
    return "QSP";
}

int QspLexer::attributeOfStyle(int style) {
    return style >= kTwinStyleOffset ? style - kTwinStyleOffset : style;
}

const syntax::SynAttributes* QspLexer::attributesOf(int style) const {
    const auto& attributes = rules_->attributes();
    const int attribute = attributeOfStyle(style);
    return attribute >= 0 && std::size_t(attribute) < attributes.size() ? attributes[attribute]
                                                                        : nullptr;
}

QString QspLexer::description(int style) const {
    const syntax::SynAttributes* attributes = attributesOf(style);
    return attributes ? attributes->name : QString();
}

QColor QspLexer::defaultColor(int style) const {
    const syntax::SynAttributes* attributes = attributesOf(style);
    return attributes && attributes->foreground.isValid() ? attributes->foreground
                                                          : QsciLexer::defaultColor(style);
}

QColor QspLexer::defaultPaper(int style) const {
    const syntax::SynAttributes* attributes = attributesOf(style);
    return attributes && attributes->background.isValid() ? attributes->background
                                                          : QsciLexer::defaultPaper(style);
}

QFont QspLexer::defaultFont(int style) const {
    QFont font = QsciLexer::defaultFont(style);
    if (const syntax::SynAttributes* attributes = attributesOf(style)) {
        using syntax::SynFontStyle;
        font.setBold(attributes->style.testFlag(SynFontStyle::Bold));
        font.setItalic(attributes->style.testFlag(SynFontStyle::Italic));
        font.setUnderline(attributes->style.testFlag(SynFontStyle::Underline));
        font.setStrikeOut(attributes->style.testFlag(SynFontStyle::StrikeOut));
    }
    return font;
}

// Blank space after a line's text takes the background of the range the line ends in.
bool QspLexer::defaultEolFill(int) const {
    return true;
}

// Word selection follows the highlighter's delimiters, so "$curloc" is one word.
const char* QspLexer::wordCharacters() const {
    return wordCharacters_.constData();
}

void QspLexer::setEditor(QsciScintilla* newEditor) {
    if (editor()) {
        disconnect(modifiedConnection_);
        send(QsciScintillaBase::SCI_SETWORDCHARS);
    }
    QsciLexerCustom::setEditor(newEditor);
    // The editor has just dropped its styles: no line is coloured yet.
    records_.clear();
    if (!newEditor)
        return;
    modifiedConnection_ =
        connect(newEditor, &QsciScintillaBase::SCN_MODIFIED, this, &QspLexer::handleModified);
    records_.assign(std::size_t(send(QsciScintillaBase::SCI_GETLINECOUNT)), 0);
    newEditor->SendScintilla(QsciScintillaBase::SCI_SETWORDCHARS, wordCharacters_.constData());
    // Styles take their font from the lexer, so the editor's own font is adopted.
    setDefaultFont(newEditor->font());
}

// The records move with the lines: lines a change added get fresh entries after the line it
// began in, lines it removed lose theirs. The lines an edit touched run from the one holding its
// position to the one where the inserted text now ends; linesAdded cannot tell that, since
// inserted text that starts with LF right after a CR (or ends with CR right before an LF) merges
// into one break with it, so the editor reports one line fewer than the text holds.
void QspLexer::handleModified(int position, int modificationType, const char*, int length,
                              int linesAdded) {
    const bool inserted = modificationType & QsciScintillaBase::SC_MOD_INSERTTEXT;
    if (!inserted && !(modificationType & QsciScintillaBase::SC_MOD_DELETETEXT))
        return;
    const auto first = std::size_t(send(QsciScintillaBase::SCI_LINEFROMPOSITION, position));
    const auto after = records_.begin() + std::ptrdiff_t(std::min(first + 1, records_.size()));
    if (linesAdded > 0)
        records_.insert(after, std::size_t(linesAdded), 0);
    else
        records_.erase(after, after + std::min(std::ptrdiff_t(-linesAdded),
                                               std::distance(after, records_.end())));
    const auto last =
        inserted ? std::size_t(send(QsciScintillaBase::SCI_LINEFROMPOSITION, position + length))
                 : first;
    forgetLines(first, last);
}

void QspLexer::forgetLines(std::size_t first, std::size_t last) {
    const std::size_t end = std::min(last + 1, records_.size());
    if (first < end)
        std::fill(records_.begin() + std::ptrdiff_t(first), records_.begin() + std::ptrdiff_t(end),
                  0);
}

std::optional<QspLexer::LineRecord> QspLexer::record(int line) const {
    const int value = std::size_t(line) < records_.size() ? records_[std::size_t(line)] : 0;
    if (!(value & kValidLine))
        return std::nullopt;
    return LineRecord{{(value >> kRangeBits) & kRangeMask}, {value & kRangeMask}};
}

void QspLexer::styleText(int start, int end) {
    if (!editor())
        return;
    // Every change is seen, so this holds; should it not, nothing recorded can be trusted.
    const auto lineCount = std::size_t(send(QsciScintillaBase::SCI_GETLINECOUNT));
    if (records_.size() != lineCount)
        records_.assign(lineCount, 0);
    const int last = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, std::max(start, end - 1)));
    int line = int(send(QsciScintillaBase::SCI_LINEFROMPOSITION, start));
    // The line above holds the state this one starts in; should it have been forgotten,
    // go back to one that has not.
    while (line > 0 && !record(line - 1))
        --line;
    SynState state = line > 0 ? record(line - 1)->end : SynState{};
    for (; line <= last; ++line) {
        const std::optional<LineRecord> known = record(line);
        if (known && known->start == state) {
            sendPendingStyles();
            state = known->end;
            continue;
        }
        state = styleLine(line, state);
        if (pendingStyles_.size() >= kStyleBatchBytes)
            sendPendingStyles();
    }
    sendPendingStyles();
    // Lines skipped above keep their styles; tell the editor they are styled too.
    startStyling(lineEnd(last));
}

// Each styling call makes the editor check every line layout it keeps and repaint, so the
// styles of consecutive lines go in one call.
void QspLexer::sendPendingStyles() {
    if (pendingStyles_.isEmpty())
        return;
    startStyling(pendingStart_);
    editor()->SendScintilla(QsciScintillaBase::SCI_SETSTYLINGEX, uintptr_t(pendingStyles_.size()),
                            pendingStyles_.constData());
    pendingStyles_.clear();
}

SynState QspLexer::styleLine(int line, SynState start) {
    const int lineStart = int(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
    const int textLength = int(send(QsciScintillaBase::SCI_GETLINEENDPOSITION, line)) - lineStart;
    const char* bytes =
        textLength > 0 ? reinterpret_cast<const char*>(
                             send(QsciScintillaBase::SCI_GETRANGEPOINTER, lineStart, textLength))
                       : "";
    const QString text = editor()->isUtf8() ? textOfUtf8(QByteArrayView(bytes, textLength))
                                            : QString::fromLatin1(bytes, textLength);

    tokens_.clear();
    const SynState end = rules_->scanLine(text, start, tokens_);
    if (pendingStyles_.isEmpty())
        pendingStart_ = lineStart;
    // The line break, and any bytes a malformed line did not decode to, keep the text
    // style of the range the line ends in.
    const qsizetype lineStyles = pendingStyles_.size();
    pendingStyles_.append(lineEnd(line) - lineStart, char(rules_->textAttribute(end)));
    fillTokenStyles(pendingStyles_.data() + lineStyles, text, textLength, tokens_);
    splitLongRuns(pendingStyles_.data() + lineStyles, bytes, textLength);

    records_[std::size_t(line)] = encodeRecord(start, end);
    ++restyledLines_;
    return end;
}

// The position after the line's break, which is the end of the text on the last line.
int QspLexer::lineEnd(int line) const {
    return int(send(QsciScintillaBase::SCI_POSITIONFROMLINE, line) +
               send(QsciScintillaBase::SCI_LINELENGTH, line));
}

long QspLexer::send(unsigned int message, unsigned long wParam, long lParam) const {
    return editor()->SendScintilla(message, wParam, lParam);
}

} // namespace editor
