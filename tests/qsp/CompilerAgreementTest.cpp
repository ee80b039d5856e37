// SPDX-License-Identifier: GPL-3.0-or-later
#include "qsp/lvAnalyser.h"
#include "qsp/lvGameFile.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <random>

using namespace Qt::StringLiterals;

// The analyser must find the locations the public QSP compiler loads: real sources, damaged at
// random the way an author's typing damages them, are compiled with txt2gam, and the game it
// writes is read back. The compiler is named by LORVANE_TXT2GAM (../shared/tools/build-txt2gam
// builds it); without it the build folder it makes by default is tried.

namespace {

constexpr int caseCount = 400;
constexpr int compilesAtOnce = 8;
constexpr unsigned seed = 20261217;

QString compilerPath() {
    const QString named = qEnvironmentVariable("LORVANE_TXT2GAM");
    if (!named.isEmpty())
        return named;
    const QString built = QDir::homePath() + u"/.cache/txt2gam/build/app/txt2gam"_s;
    return QFileInfo(built).isExecutable() ? built : QString();
}

std::vector<QString> realSources() {
    const QDir folder(QStringLiteral(LORVANE_QSP_SOURCES));
    std::vector<QString> sources;
    QString anthology;
    for (const QString& name : folder.entryList({u"*.qsps"_s}, QDir::Files, QDir::Name)) {
        sources.push_back(QString::fromUtf8(testsupport::fileBytes(folder.filePath(name))));
        anthology += sources.back();
    }
    // Every source at once, twice as often as each alone, for damage that reaches far.
    sources.push_back(anthology);
    sources.push_back(anthology);
    return sources;
}

// Positions of the characters of text that are one of chars.
std::vector<qsizetype> positionsOf(const QString& text, QStringView chars) {
    std::vector<qsizetype> positions;
    for (qsizetype i = 0; i < text.size(); ++i)
        if (chars.contains(text[i]))
            positions.push_back(i);
    return positions;
}

// Starts of the lines of text.
std::vector<qsizetype> lineStarts(const QString& text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && i + 1 < text.size())
            starts.push_back(i + 1);
    return starts;
}

// One random slip: a quote or brace deleted or typed, an end line deleted or typed, a header's
// "#" deleted, a header typed into a location, or a line of the compiler's old description and
// action form typed.
void damage(QString& text, std::mt19937& random) {
    auto pick = [&](const std::vector<qsizetype>& positions) -> std::optional<qsizetype> {
        if (positions.empty())
            return std::nullopt;
        return positions[std::uniform_int_distribution<size_t>(0, positions.size() - 1)(random)];
    };
    auto anywhere = [&] {
        return std::uniform_int_distribution<qsizetype>(0, text.size())(random);
    };
    static const std::array<QString, 4> typed{u"'"_s, u"\""_s, u"{"_s, u"}"_s};
    const std::vector<qsizetype> starts = lineStarts(text);
    static const std::array<QString, 6> oldForms{u"! BASE\n"_s, u"! END BASE\n"_s, u"ACT 'x\n"_s,
                                                 u"END\n"_s,    u"*P 'y',\n"_s,    u"'z\n"_s};
    switch (std::uniform_int_distribution<int>(0, 7)(random)) {
    case 0:
        if (auto at = pick(positionsOf(text, u"'\"")))
            text.remove(*at, 1);
        break;
    case 1:
        if (auto at = pick(positionsOf(text, u"{}")))
            text.remove(*at, 1);
        break;
    case 2:
        text.insert(anywhere(), typed[std::uniform_int_distribution<size_t>(0, 3)(random)]);
        break;
    case 3: {
        std::vector<qsizetype> ends;
        for (qsizetype start : starts)
            if (text.sliced(start).startsWith(u'-'))
                ends.push_back(start);
        if (auto at = pick(ends))
            text.remove(*at, 1);
        break;
    }
    case 4:
        if (auto at = pick(starts))
            text.insert(*at, u"-\n"_s);
        break;
    case 5: {
        std::vector<qsizetype> headers;
        for (qsizetype start : starts)
            if (text.sliced(start).startsWith(u'#'))
                headers.push_back(start);
        if (auto at = pick(headers))
            text.remove(*at, 1);
        break;
    }
    case 6:
        if (auto at = pick(starts))
            text.insert(*at, u"# вставка "_s + QString::number(*at) + u'\n');
        break;
    default:
        if (auto at = pick(starts))
            text.insert(*at, oldForms[std::uniform_int_distribution<size_t>(0, 5)(random)]);
        break;
    }
}

struct Case {
    QString text;
    qsp::SourceMarkers markers;
    QString sourcePath;
    QString gamePath;
    std::unique_ptr<QProcess> compiler;
};

// The header lines of a text: lines starting with "#", wherever they are.
std::vector<int> headerLines(const qsp::Analysis& analysis) {
    std::vector<int> lines;
    for (const qsp::AnalysedLocation& location : analysis.locations)
        lines.push_back(location.line);
    for (const qsp::LostHeader& header : analysis.lost)
        lines.push_back(header.line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<int> markedLines(const QString& text, const QString& marker) {
    std::vector<int> lines;
    const QStringList split = text.split(QRegularExpression(u"\r\n|\r|\n"_s));
    for (int line = 0; line < split.size(); ++line)
        if (split[line].startsWith(marker))
            lines.push_back(line);
    return lines;
}

// The same source written for other markers: its header and end lines start with them.
void remark(QString& text, const qsp::SourceMarkers& markers) {
    const std::vector<qsizetype> starts = lineStarts(text);
    // From the last line up, so that a longer marker moves no line still to be marked.
    for (auto start = starts.rbegin(); start != starts.rend(); ++start) {
        if (text.sliced(*start).startsWith(u'#'))
            text.replace(*start, 1, markers.start);
        else if (text.sliced(*start).startsWith(u'-'))
            text.replace(*start, 1, markers.end);
    }
}

// Whether the compiler and the analyser agree on the damaged source; true when it lost a header.
bool checkAgreement(const Case& damaged) {
    EXPECT_EQ(damaged.compiler->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(damaged.compiler->exitCode(), 0);
    const QString printed = QString::fromUtf8(damaged.compiler->readAllStandardOutput());
    const QRegularExpressionMatch loaded =
        QRegularExpression(u"(\\d+) locations were loaded"_s).match(printed);
    const std::optional<qsp::GameFile> game =
        qsp::readGameFile(testsupport::fileBytes(damaged.gamePath));
    if (!loaded.hasMatch() || !game) {
        ADD_FAILURE() << "no game or no count of loaded locations:\n" << printed.toStdString();
        return false;
    }
    EXPECT_EQ(game->locationCount, loaded.captured(1).toInt());

    const qsp::Analysis analysis = qsp::analyse(damaged.text, damaged.markers);
    std::vector<QString> names;
    for (const qsp::AnalysedLocation& location : analysis.locations)
        names.push_back(location.name);
    EXPECT_EQ(names, game->names);
    // Every header line is either a location or lost, and each lost one is named by an error.
    EXPECT_EQ(headerLines(analysis), markedLines(damaged.text, damaged.markers.start));
    if (analysis.lost.size() <= 10) {
        for (const qsp::LostHeader& header : analysis.lost) {
            const bool named = std::any_of(
                analysis.problems.begin(), analysis.problems.end(), [&](const qsp::Problem& p) {
                    return p.severity == qsp::Severity::Error &&
                           p.message.contains(u"«"_s + header.name + u"»"_s);
                });
            EXPECT_TRUE(named) << "lost header not named: " << header.name.toStdString();
        }
    }
    return !analysis.lost.empty();
}

TEST(CompilerAgreement, DamagedRealSourcesLoseWhatTheAnalyserSays) {
    const QString compiler = compilerPath();
    if (compiler.isEmpty())
        GTEST_SKIP() << "no txt2gam: set LORVANE_TXT2GAM (../shared/tools/build-txt2gam builds it)";
    const std::vector<QString> sources = realSources();
    ASSERT_FALSE(sources.empty());
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());

    std::mt19937 random(seed);
    std::vector<Case> cases;
    for (int index = 0; index < caseCount; ++index) {
        Case damaged;
        damaged.text =
            sources[std::uniform_int_distribution<size_t>(0, sources.size() - 1)(random)];
        const int slips = std::uniform_int_distribution<int>(1, 3)(random);
        for (int slip = 0; slip < slips; ++slip)
            damage(damaged.text, random);
        // A share of the sources is written for other markers, given to both alike.
        if (index % 4 == 3) {
            damaged.markers = {u"@"_s, u"~"_s};
            remark(damaged.text, damaged.markers);
        }
        if (std::uniform_int_distribution<int>(0, 3)(random) == 0)
            damaged.text.replace(u"\n"_s, u"\r\n"_s);
        damaged.sourcePath = folder.filePath(u"case%1.qsps"_s.arg(index));
        damaged.gamePath = folder.filePath(u"case%1.qsp"_s.arg(index));
        testsupport::writeFile(damaged.sourcePath, damaged.text.toUtf8());
        cases.push_back(std::move(damaged));
    }

    int casesThatLoseHeaders = 0;
    for (size_t first = 0; first < cases.size(); first += compilesAtOnce) {
        const size_t last = std::min(cases.size(), first + compilesAtOnce);
        for (size_t index = first; index < last; ++index) {
            cases[index].compiler = std::make_unique<QProcess>();
            const qsp::SourceMarkers& markers = cases[index].markers;
            cases[index].compiler->start(compiler,
                                         {u"-s"_s, markers.start, u"-e"_s, markers.end,
                                          cases[index].sourcePath, cases[index].gamePath});
        }
        for (size_t index = first; index < last; ++index) {
            SCOPED_TRACE(cases[index].sourcePath.toStdString());
            ASSERT_TRUE(cases[index].compiler->waitForFinished(30000));
            casesThatLoseHeaders += checkAgreement(cases[index]) ? 1 : 0;
            if (::testing::Test::HasFailure()) {
                ADD_FAILURE() << "the damaged source:\n" << cases[index].text.toStdString();
                return;
            }
        }
    }
    // Damage that never made the compiler lose a location would prove little.
    EXPECT_GT(casesThatLoseHeaders, caseCount / 10);
}

// The game header as the compiler writes it in each of its formats: new or old (-o), UTF-16 or
// single-byte (-a; the source is ASCII, so it reads the same either way).
TEST(CompilerAgreement, GameFilesOfEveryFormatGiveTheirLocations) {
    const QString compiler = compilerPath();
    if (compiler.isEmpty())
        GTEST_SKIP() << "no txt2gam: set LORVANE_TXT2GAM (../shared/tools/build-txt2gam builds it)";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString source = QStringLiteral(LORVANE_QSP_SOURCES) + u"/menu.qsps"_s;
    for (const bool oldFormat : {false, true}) {
        for (const bool singleByte : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << "old " << oldFormat << ", single-byte " << singleByte);
            QStringList arguments{u"-e"_s, u"-"_s};
            if (oldFormat)
                arguments << u"-o"_s;
            if (singleByte)
                arguments << u"-a"_s;
            const QString game = folder.filePath(u"menu%1%2.qsp"_s.arg(oldFormat).arg(singleByte));
            arguments << source << game;
            QProcess process;
            process.start(compiler, arguments);
            ASSERT_TRUE(process.waitForFinished(30000));
            ASSERT_EQ(process.exitCode(), 0);
            const std::optional<qsp::GameFile> read =
                qsp::readGameFile(testsupport::fileBytes(game));
            ASSERT_TRUE(read);
            EXPECT_EQ(read->oldFormat, oldFormat);
            EXPECT_EQ(read->utf16, !singleByte);
            EXPECT_EQ(read->locationCount, 3);
            if (!singleByte) {
                EXPECT_EQ(read->names, (std::vector<QString>{u"begin"_s, u"newGame"_s, u"load"_s}));
            }
        }
    }
}

} // namespace
