// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvCheckCommand.h"
#include "editor/lvSourceFormat.h"
#include "platform/base/Cp1251Codec.h"
#include "support/TestFiles.h"
#include "xi/XIStorage.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A location named twice (an error on line 4) and a jump to one that is missing (a warning on
// line 2, at the jump, which follows a character that takes two UTF-16 units).
const QString faultySource = u"#Начало\npl '😀' & gt 'Пещера'\n-\n#Начало\n-\n"_s;
// Ends its lines with CRLF and closes its one location with a "-" line. The default markers
// therefore find no problem in it, while an end marker of "--" leaves the location unclosed.
const QString cleanSource = u"#Начало\r\npl 'Привет'\r\n-\r\n"_s;

// What one run of the check command left behind: its exit code and all it wrote to standard output
// and to standard error.
struct Check {
    int exitCode = 0;
    QString out;
    QString err;
};

// The markers default to a value-initialised qsp::SourceMarkers. Both streams write into the
// returned Check, so out and err can be compared whole once runCheck returns.
Check check(const QStringList& files, const qsp::SourceMarkers& markers = {}) {
    Check result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    result.exitCode = editor::runCheck(files, markers, out, err);
    return result;
}

// The reason the editor gives when it cannot open the file.
QString readingError(const QString& path) {
    // The expected error text comes from the editor's own reader, so the test follows its wording.
    // A read that succeeds fails the test and gives an empty reason.
    try {
        editor::readSourceFile(path);
    } catch (const platform::Exception& error) {
        return error.message();
    }
    ADD_FAILURE() << "read " << path.toStdString();
    return {};
}

// Each test runs with a fresh temporary folder as the current one, so files are written and
// reported by their bare names, as in "faulty.qsps:2:10".
class CheckCommand : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDir::setCurrent(folder_.path())); }
    void TearDown() override { QDir::setCurrent(saved_); }

    static QString write(const QString& name, QByteArrayView bytes) {
        testsupport::writeFile(name, bytes);
        return name;
    }

private:
    // Initialised when the fixture is built, before SetUp changes folder, so TearDown can return
    // to the folder the test started in.
    QString saved_ = QDir::currentPath();
    QTemporaryDir folder_;
};

TEST_F(CheckCommand, PrintsProblemsAsCompilersDo) {
    const QString faulty = write(u"faulty.qsps"_s, faultySource.toUtf8());
    const QString clean = write(u"clean.qsps"_s, cleanSource.toUtf8());
    const QString legacy =
        write(u"старый.qsps"_s, platform::cp1251::encode(u"#Начало\r\ngt 'Пещера'\r\n-\r\n"_s));
    const struct {
        const char* why;
        QStringList files;
        qsp::SourceMarkers markers;
        int exitCode;
        QString out;
    } cases[] = {
        {"no problems", {clean}, {}, 0, {}},
        {"an error and a warning, by line",
         {faulty},
         {},
         1,
         u"faulty.qsps:2:10: warning: Нет локации «Пещера»\n"
         u"faulty.qsps:4:1: error: Повторное имя локации «Начало»: такая же есть в строке 1\n"_s},
        {"a Windows-1251 file; warnings alone pass",
         {legacy},
         {},
         0,
         u"старый.qsps:2:1: warning: Нет локации «Пещера»\n"_s},
        {"files in the order given",
         {legacy, clean, faulty},
         {},
         1,
         u"старый.qsps:2:1: warning: Нет локации «Пещера»\n"
         u"faulty.qsps:2:10: warning: Нет локации «Пещера»\n"
         u"faulty.qsps:4:1: error: Повторное имя локации «Начало»: такая же есть в строке 1\n"_s},
        {"the end marker given",
         {clean},
         {u"#"_s, u"--"_s},
         1,
         u"clean.qsps:1:1: error: Нет строки конца локации «Начало» (начинается с «--»)\n"_s},
        {"the start marker given",
         {faulty},
         {u"#Нач"_s, u"-"_s},
         1,
         u"faulty.qsps:2:10: warning: Нет локации «Пещера»\n"
         u"faulty.qsps:4:1: error: Повторное имя локации «ало»: такая же есть в строке 1\n"_s},
    };
    // Every case expects standard error to be empty: problems found in readable files go to
    // standard output only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Check result = check(c.files, c.markers);
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_EQ(result.out, c.out);
        EXPECT_EQ(result.err, QString());
    }
}

TEST_F(CheckCommand, NamesAnUnreadableFileAndChecksTheOthers) {
    const QString faulty = write(u"faulty.qsps"_s, faultySource.toUtf8());
    const QString clean = write(u"clean.qsps"_s, cleanSource.toUtf8());
    const QString missing = u"missing.qsps"_s;
    // The folder carries the .qsps ending, so only its being a folder makes it unreadable.
    ASSERT_TRUE(QDir().mkdir(u"folder.qsps"_s));
    const QString folder = u"folder.qsps"_s;

    const Check result = check({faulty, missing, folder, clean});
    // Unreadable files outweigh the errors of the others.
    EXPECT_EQ(result.exitCode, 2);
    // The two line breaks are faulty's warning and error; clean, checked after the unreadable
    // files, adds no line.
    EXPECT_TRUE(result.out.startsWith(u"faulty.qsps:2:10: warning: "_s))
        << result.out.toStdString();
    EXPECT_EQ(result.out.count(u'\n'), 2);
    // Unreadable files are named on standard error in the order given, each as "path: reason".
    EXPECT_EQ(result.err, missing + u": "_s + readingError(missing) + u"\n"_s + folder + u": "_s +
                              readingError(folder) + u"\n"_s);
}

// Reading the options fails as a binary value read as text does.
class UnreadableSettings : public TxiMemoryStorage {
public:
    // Throws for every key, whatever the default, so markersInSettings meets a failure on its
    // first read.
    QString ReadString(const QString& key, const QString&) override {
        throw platform::EFileError(u"Cannot read \"%1\": damaged"_s.arg(key));
    }
};

TEST(CheckMarkers, ComeFromTheCompilerOptionsOrTheirDefault) {
    // Unset options give "#" and "-". Options without -e give the compiler's own "--". Options
    // that cannot be split fall back to "#" and "-", like unset ones, instead of throwing.
    const struct {
        const char* why;
        std::optional<QString> options;
        QString start;
        QString end;
    } cases[] = {
        {"options never set", std::nullopt, u"#"_s, u"-"_s},
        {"options of the user", u"-a -e '=='"_s, u"#"_s, u"=="_s},
        {"options without -e", u"-a"_s, u"#"_s, u"--"_s},
        {"options with -s", u"-s @ -e ~"_s, u"@"_s, u"~"_s},
        {"options that cannot be split", u"-e 'open"_s, u"#"_s, u"-"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        TxiMemoryStorage settings;
        // The key is written only when a case has options, so the first case reads a key that was
        // never stored.
        if (c.options)
            settings.WriteString(u"CompilerOptions"_s, *c.options);
        const qsp::SourceMarkers markers = editor::markersInSettings(settings);
        EXPECT_EQ(markers.start, c.start);
        EXPECT_EQ(markers.end, c.end);
    }
    UnreadableSettings unreadable;
    // A storage that throws on reading is expected to yield a default-constructed SourceMarkers
    // rather than let the exception out.
    EXPECT_EQ(editor::markersInSettings(unreadable), qsp::SourceMarkers{});
}

} // namespace
