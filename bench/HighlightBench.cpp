// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvHighlighter.h"
#include "editor/lvQspLexer.h"

#include <QApplication>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Lines as a QSP game has them: locations, text output with Cyrillic and "<<...>>",
// conditions, actions, comments and a string running over two lines.
const QString kLineTemplates[] = {
    u"#Локация_%1"_s,
    u"*pl 'Вы стоите на поляне номер %1. <<$name>> смотрит на вас.'"_s,
    u"if obj 'Ключ' and money >= %1: gt 'Дом' else p 'Закрыто' end"_s,
    u"! комментарий к шагу %1, здесь 'кавычки' ничего не открывают"_s,
    u"act 'Идти на север': x = rand(1, %1) & goto 'Лес'"_s,
    u"$curloc = 'loc' + $str(%1) & killvar 'temp' & cla"_s,
    u"pl 'Многострочный текст начинается здесь"_s,
    u"и продолжается на следующей строке, <<%1 * 2>> раз.'"_s,
    u"-"_s,
};

QStringList generateLines(qsizetype lineCount, qsizetype characterCount) {
    QStringList lines;
    qsizetype characters = 0;
    for (int i = 0; lines.size() < lineCount || characters < characterCount; ++i) {
        const QString& line = kLineTemplates[i % std::size(kLineTemplates)];
        lines << (line.contains(u"%1") ? line.arg(i) : line);
        characters += lines.back().size() + 2; // and CR LF
    }
    return lines;
}

qsizetype characterCount(const QStringList& lines) {
    qsizetype characters = 0;
    for (const QString& line : lines)
        characters += line.size() + 2;
    return characters;
}

// About 10 MB of source: one character is one byte in the file.
const QStringList& tenMegabyteSource() {
    static const QStringList lines = generateLines(0, 10 * 1024 * 1024);
    return lines;
}

void BM_HighlightTokens(benchmark::State& state) {
    const TQSPHighlighter rules;
    const QStringList& lines = tenMegabyteSource();
    std::vector<syntax::SynToken> lineTokens;
    qint64 tokens = 0;
    for (auto _ : state) {
        syntax::SynState range;
        for (const QString& line : lines) {
            lineTokens.clear();
            range = rules.scanLine(line, range, lineTokens);
            tokens += qint64(lineTokens.size());
        }
        benchmark::DoNotOptimize(tokens);
    }
    state.SetBytesProcessed(state.iterations() * characterCount(lines));
    state.counters["tokens_per_pass"] = double(tokens) / double(state.iterations());
}
BENCHMARK(BM_HighlightTokens)->Unit(benchmark::kMillisecond);

// The baseline: one pass over the same characters that only tells delimiters from word
// characters.
void BM_ClassifyCharactersBaseline(benchmark::State& state) {
    const QStringList& lines = tenMegabyteSource();
    for (auto _ : state) {
        qint64 delimiters = 0;
        for (const QString& line : lines) {
            for (const QChar c : line)
                delimiters += syntax::SynUniSyn::isDelimiter(c);
        }
        benchmark::DoNotOptimize(delimiters);
    }
    state.SetBytesProcessed(state.iterations() * characterCount(lines));
}
BENCHMARK(BM_ClassifyCharactersBaseline)->Unit(benchmark::kMillisecond);

// Typing one character in the middle of a 200,000-line document, then colouring what
// the editor asks for: the 60 lines of a page below the caret, or everything below it
// (as scrolling to the end would). Lines whose colouring is still valid are checked
// and skipped, not counted. A letter changes no line's end state; an apostrophe
// opens a string that runs to the end of the document.
void BM_TypingRestylesChangedLines(benchmark::State& state) {
    QsciScintilla editor;
    editor.setUtf8(true);
    auto* lexer = new editor::QspLexer(std::make_unique<TQSPHighlighter>(), &editor);
    editor.setLexer(lexer);
    editor.setText(generateLines(200'000, 0).join(u'\n'));
    const bool wholeDocument = state.range(1) != 0;
    const long requestEnd = wholeDocument ? -1L : long(editor.positionFromLineIndex(100'060, 0));
    const auto colourAsAsked = [&editor](long end) {
        editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE,
                             editor.SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED), end);
    };
    colourAsAsked(-1L);
    const uintptr_t middle = uintptr_t(editor.positionFromLineIndex(100'000, 3));
    const char* typed = state.range(0) == 0 ? "x" : "'";

    // Only the colouring is timed: the editor's own insertion and undo are not ours.
    qint64 restyled = 0;
    for (auto _ : state) {
        state.PauseTiming();
        editor.SendScintilla(QsciScintillaBase::SCI_INSERTTEXT, middle, typed);
        const qint64 before = lexer->restyledLines();
        state.ResumeTiming();

        colourAsAsked(requestEnd);

        state.PauseTiming();
        restyled += lexer->restyledLines() - before;
        editor.undo();
        colourAsAsked(-1L);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(state.range(0) == 0 ? "letter" : "apostrophe") +
                   (wholeDocument ? ", to the end" : ", one page"));
    state.counters["restyled_lines_per_edit"] = double(restyled) / double(state.iterations());
}
// A fixed count: with most of each round paused, the runner would otherwise go on
// for minutes to fill its measuring time.
BENCHMARK(BM_TypingRestylesChangedLines)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(10)
    ->Unit(benchmark::kMicrosecond);

} // namespace
