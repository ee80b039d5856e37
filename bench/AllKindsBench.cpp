// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ColorCombo.h"
#include "platform/widgets/DateTimeEdit.h"
#include "platform/widgets/DriveCombo.h"
#include "platform/widgets/FontCombo.h"
#include "platform/widgets/HotKeyEdit.h"
#include "platform/widgets/IPAddressEdit.h"
#include "platform/widgets/PathEdit.h"
#include "platform/widgets/RadioGroup.h"
#include "platform/widgets/SpinEdit.h"
#include "xi/XIComponents.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Reads the sample description as UTF-8 and aborts the whole run if the file cannot be opened, so
// no benchmark ever measures an empty description.
QString allKindsDescription() {
    QFile file(QStringLiteral(LORVANE_SAMPLES_DIR "/all-kinds.xml"));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read the all-kinds sample description");
    return QString::fromUtf8(file.readAll());
}

// ---- The all-kinds description: generated against built by hand --------------------------

// Reading the description, building the nodes and controls, laying them out while the
// panel grows and loading the values, as a host does before it shows the interface.
void BM_AllKindsGenerated(benchmark::State& state) {
    // Read once before the loop, so file reading is not part of the timed work, and the same text
    // and store are handed to every iteration.
    const QString xml = allKindsDescription();
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    for (auto _ : state) {
        // The host lives on the stack for one iteration; the panel is its child, so destroying the
        // host at the end of the iteration also deletes the panel, and that teardown is timed as
        // well.
        QWidget host;
        auto* panel = new TxiInterfacePanel(&host);
        // The small starting size leaves the panel to grow as it lays out the controls; the source
        // type is set before the source so that the text is taken as raw XML.
        panel->resize(200, 100);
        panel->SetXISourceType(TxiSourceType::stRawXML);
        panel->SetXISource(xml);
        panel->LoadInterface(storage.get());
        // Reading the height and passing it to DoNotOptimize keeps the compiler from treating the
        // built panel as unused.
        benchmark::DoNotOptimize(panel->height());
    }
}
BENCHMARK(BM_AllKindsGenerated)->Unit(benchmark::kMillisecond);

// Places widgets one below another in a column of a known width, each row at its own
// preferred height, the way a hand-written form would.
class Column {
public:
    Column(QWidget& parent, int x, int y, int width)
        : parent_(parent), x_(x), y_(y), width_(width) {}

    // A height of zero means the widget's preferred height. The cursor then moves past the height
    // actually applied plus one spacing: with a preferred height of 22 and a spacing of 6, a row
    // at y 40 leaves the next row at 68.
    template <class W> W* add(W* widget, int height = 0) {
        widget->setGeometry(x_, y_, width_, height > 0 ? height : widget->sizeHint().height());
        y_ += widget->height() + VertSpacing();
        return widget;
    }
    // The caption sits 3 pixels lower than the widget, roughly level with its text, and gets no
    // width of its own. The widget starts 90 pixels to the right and gives up those 90 pixels, so
    // a column 276 wide leaves it 186. Only the widget is returned; the label belongs to the
    // parent.
    template <class W> W* addLabeled(const QString& caption, W* widget) {
        auto* label = new QLabel(caption, &parent_);
        label->adjustSize();
        label->move(x_, y_ + 3);
        const int labelWidth = 90;
        widget->setGeometry(x_ + labelWidth, y_, width_ - labelWidth, widget->sizeHint().height());
        y_ += widget->height() + VertSpacing();
        return widget;
    }
    // The next free y, which already includes the spacing after the last row.
    int bottom() const { return y_; }

private:
    QWidget& parent_;
    int x_;
    int y_;
    int width_;
};

// The height of 10 is only a placeholder until finishBox sets the real height from the box's
// column.
QGroupBox* groupBox(QWidget& parent, const QString& caption, int x, int y, int width) {
    auto* box = new QGroupBox(caption, &parent);
    box->move(x, y);
    box->resize(width, 10);
    return box;
}

// Column coordinates are relative to the box, so the column's bottom plus a margin is the box's
// full height.
void finishBox(QGroupBox& box, const Column& column) {
    box.resize(box.width(), column.bottom() + HorzSpacing());
}

// Stacks the Text box above the Choices box in one column and returns the first y below the
// Choices box.
int buildTextAndChoices(QWidget& parent, int x, int y, int width) {
    QGroupBox* text = groupBox(parent, u"Text"_s, x, y, width);
    // The column starts three spacings down so its rows clear the box caption, and it is two
    // spacings narrower so there is a margin on each side.
    Column inText(*text, HorzSpacing(), 3 * VertSpacing(), width - 2 * HorzSpacing());
    inText.addLabeled(u"User name:"_s, new QLineEdit(u"guest"_s, text));
    inText.addLabeled(u"Password:"_s, new QLineEdit(u"secret"_s, text))
        ->setEchoMode(QLineEdit::Password);
    inText.addLabeled(u"Phone:"_s, new QLineEdit(text))->setInputMask(u"+9 (999) 999-99-99;_"_s);
    inText.addLabeled(u"Search:"_s, new QComboBox(text))->setEditable(true);
    new QLabel(u"Notes"_s, text);
    inText.add(new QPlainTextEdit(u"Several lines of text"_s, text), 60);
    finishBox(*text, inText);

    // A rectangle's bottom() is top + height - 1, so adding 1 gives the first pixel below the box
    // with no overlap.
    QGroupBox* choices = groupBox(parent, u"Choices"_s, x, text->geometry().bottom() + 1, width);
    Column inChoices(*choices, HorzSpacing(), 3 * VertSpacing(), width - 2 * HorzSpacing());
    auto* mode = new platform::RadioGroup(choices);
    mode->setTitle(u"Update mode"_s);
    mode->setItems({u"Automatically"_s, u"Every few seconds"_s, u"Never"_s});
    mode->setItemIndex(1);
    // The radio group has a fixed height, since its own preferred height is not used here.
    inChoices.add(mode, 90);
    auto* interval = inChoices.addLabeled(u"Interval, s:"_s, new platform::SpinEdit(choices));
    interval->setMinValue(1);
    interval->setMaxValue(3600);
    interval->setValue(60);
    auto* quality = inChoices.addLabeled(u"Quality:"_s, new QComboBox(choices));
    quality->addItems({u"Low"_s, u"High"_s, u"Custom"_s});
    quality->setCurrentIndex(2);
    auto* ratio = inChoices.add(new platform::SpinEdit(choices));
    ratio->setValueType(platform::SpinValueType::Float);
    ratio->setValue(1.5);
    auto* advanced = inChoices.add(new QCheckBox(u"Advanced options"_s, choices));
    advanced->setChecked(true);
    auto* flags = inChoices.addLabeled(u"Flags"_s, new platform::SpinEdit(choices));
    flags->setValueType(platform::SpinValueType::Hex);
    flags->setButtonKind(platform::SpinButtonKind::Classic);
    flags->setValue(255);
    inChoices.add(new QPushButton(u"Show values"_s, choices));
    finishBox(*choices, inChoices);
    return choices->geometry().bottom() + 1;
}

// Stacks the Machine and Paths boxes, then a separator and a note, and returns the first y below
// the note.
int buildMachineAndPaths(QWidget& parent, int x, int y, int width) {
    QGroupBox* machine = groupBox(parent, u"Machine"_s, x, y, width);
    Column inMachine(*machine, HorzSpacing(), 3 * VertSpacing(), width - 2 * HorzSpacing());
    auto* volume = inMachine.addLabeled(u"Volume:"_s, new platform::DriveComboBox(machine));
    volume->setDriveTypes(platform::dtFixed | platform::dtRemote | platform::dtCDROM);
    volume->setDrive(u"/"_s);
    auto* colour = inMachine.addLabeled(u"Colour:"_s, new platform::ColorComboBox(machine));
    colour->setOptions(platform::coText | platform::coStdColors | platform::coSysColors |
                       platform::coCustomColors);
    colour->setColorValue(0x00800000);
    inMachine.addLabeled(u"Font:"_s, new platform::FontComboBox(machine))
        ->setFontName(u"Liberation Mono"_s);
    auto* start = inMachine.addLabeled(u"Start date:"_s, new platform::DateTimeEdit(machine));
    start->setDateFormat(platform::DateFormatKind::Long);
    start->setNullText(u"not selected"_s);
    start->setValue(46000.5);
    auto* alarm = inMachine.addLabeled(u"Alarm:"_s, new platform::DateTimeEdit(machine));
    alarm->setKind(platform::DateTimeKind::Time);
    alarm->setNullText(u"not selected"_s);
    alarm->setValue(0.3125);
    inMachine.addLabeled(u"Server:"_s, new platform::IPAddressEdit(machine))
        ->setText(u"192.168.0.1"_s);
    inMachine.addLabeled(u"Hot key:"_s, new platform::HotKeyEdit(machine))->setHotKey(16467);
    finishBox(*machine, inMachine);

    QGroupBox* paths = groupBox(parent, u"Paths"_s, x, machine->geometry().bottom() + 1, width);
    Column inPaths(*paths, HorzSpacing(), 3 * VertSpacing(), width - 2 * HorzSpacing());
    new QLabel(u"Player"_s, paths);
    inPaths.add(new platform::FileNameEdit(paths))->setFilter(u"All files|*"_s);
    new QLabel(u"Games folder"_s, paths);
    inPaths.add(new platform::DirectoryEdit(paths));
    finishBox(*paths, inPaths);
    auto* line = new QFrame(&parent);
    line->setFrameShape(QFrame::HLine);
    // The separator is 2 pixels high and is placed one spacing below the Paths box.
    line->setGeometry(x, paths->geometry().bottom() + 1 + VertSpacing(), width, 2);
    auto* note = new QLabel(u"The line above is a gap with a line."_s, &parent);
    note->setWordWrap(true);
    note->move(x, line->geometry().bottom() + 1 + VertSpacing());
    return note->geometry().bottom() + 1;
}

// The same widgets with the same values, sized and placed by hand in one go.
void BM_AllKindsByHand(benchmark::State& state) {
    // Builds the same set of widgets by hand on each iteration, so these times can be compared
    // with the generated panel.
    for (auto _ : state) {
        QWidget host;
        auto* intro = new QLabel(u"Every element kind of the settings framework. The values live "
                                 u"in memory only; OK prints them."_s,
                                 &host);
        intro->setWordWrap(true);
        // heightForWidth gives the height that the wrapped text needs at 600 pixels, so the intro
        // takes exactly as many lines as it wraps to.
        intro->setGeometry(HorzSpacing(), VertSpacing(), 600, intro->heightForWidth(600));
        const int top = intro->geometry().bottom() + 1 + VertSpacing();
        // Two columns of 300 pixels each. With a spacing of 8, the right column starts at x 316
        // and the host is 624 wide, which covers the left margin, the gap and the right margin.
        const int left = buildTextAndChoices(host, HorzSpacing(), top, 300);
        const int right = buildMachineAndPaths(host, 300 + 2 * HorzSpacing(), top, 300);
        // The host is as tall as the taller column plus one spacing.
        host.resize(600 + 3 * HorzSpacing(), std::max(left, right) + VertSpacing());
        benchmark::DoNotOptimize(host.height());
    }
}
BENCHMARK(BM_AllKindsByHand)->Unit(benchmark::kMillisecond);

} // namespace
