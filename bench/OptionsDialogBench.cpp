// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/PathEdit.h"
#include "xi/XIComponents.h"
#include "xi/XIParser.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

// The description is a resource of the editor library, which a static library must register.
static void registerSettingsResource() {
    Q_INIT_RESOURCE(settings);
}

namespace {

// ---- The options dialog: generated against built by hand ----------------------------------

// What the Settings command does before it shows the form: read the embedded description,
// build the nodes and controls, lay them out while the form grows, load the values.
void BM_OptionsDialogGenerated(benchmark::State& state) {
    registerSettingsResource();
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    storage->WriteString(u"CompilerPath"_s, u"/opt/qsp/txt2gam.exe"_s);
    for (auto _ : state) {
        TfrmOptions form;
        form.xiPanel->SetXISourceType(TxiSourceType::stResource);
        form.xiPanel->SetXISource(u"ID_SETTINGS"_s);
        form.xiPanel->LoadInterface(storage.get());
        benchmark::DoNotOptimize(form.width());
    }
}
BENCHMARK(BM_OptionsDialogGenerated)->Unit(benchmark::kMicrosecond);

// A label above a path field, placed at y; returns the y below the field.
int placeLabeledPath(QWidget& parent, const QString& caption, const QString& value, int x, int y,
                     int width) {
    auto* label = new QLabel(caption, &parent);
    label->adjustSize();
    label->move(x, y);
    auto* edit = new platform::FileNameEdit(&parent);
    label->setBuddy(edit);
    edit->setFilter(u"*.exe|*.exe"_s);
    edit->setFileMustExist(true);
    edit->setGeometry(x, y + label->height() + 2, width, edit->sizeHint().height());
    edit->setText(value);
    return edit->geometry().bottom() + 1;
}

// The same form with the same widgets, sized and placed by hand in one go.
void BM_OptionsDialogByHand(benchmark::State& state) {
    const int spacing = HorzSpacing();
    for (auto _ : state) {
        QDialog form;
        auto* content = new QWidget(&form);
        auto* box = new QCheckBox(u"Загружать последний файл при запуске программы"_s, content);
        box->setChecked(true);
        auto* group = new QGroupBox(u"Компиляция и запуск"_s, content);
        const int width = std::max(box->sizeHint().width(), 300 + 2 * spacing);
        box->setGeometry(spacing, spacing, box->sizeHint().width(), box->sizeHint().height());
        int y = 3 * spacing;
        y = placeLabeledPath(*group, u"Путь к txt2gam.exe"_s, u"/opt/qsp/txt2gam.exe"_s, spacing, y,
                             width - 2 * spacing);
        y = placeLabeledPath(*group, u"Путь к qspgui.exe"_s, QString(), spacing, y + spacing,
                             width - 2 * spacing);
        group->setGeometry(spacing, box->geometry().bottom() + 1 + spacing, width, y + spacing);
        content->resize(width + 2 * spacing, group->geometry().bottom() + 1 + spacing);

        auto* buttons = new QWidget(&form);
        auto* row = new QHBoxLayout(buttons);
        row->addStretch();
        for (const QString& caption : {u"OK"_s, u"Cancel"_s}) {
            auto* button = new QPushButton(caption, buttons);
            button->setFixedSize(75, 25);
            row->addWidget(button);
        }
        buttons->setGeometry(0, content->height(), content->width(), 37);
        form.resize(content->width(), content->height() + 37);
        benchmark::DoNotOptimize(form.width());
    }
}
BENCHMARK(BM_OptionsDialogByHand)->Unit(benchmark::kMicrosecond);

// ---- A large generated interface ----------------------------------------------------------

// Counts the outermost layout passes: it is the first child of the root, placed once at
// the start of every pass.
class PassCounterNode : public TxiBaseControlNode {
public:
    using TxiBaseControlNode::TxiBaseControlNode;

    static int& Passes() {
        static int passes = 0;
        return passes;
    }

    void Place(QWidget& /*parentWindow*/, const TRect& /*area*/, bool /*stretchLast*/,
               QPoint& /*cursor*/) override {
        ++Passes();
    }
};

QString leafElement(int index) {
    const QString name = u"v%1"_s.arg(index);
    switch (index % 4) {
    case 0:
        return u"<checkbox name='%1' caption='Включить настройку %1' default='true'/>"_s.arg(name);
    case 1:
        return u"<filenameedit name='%1' caption='Файл %1' default='/tmp/%1'/>"_s.arg(name);
    case 2:
        return u"<directoryedit name='%1' caption='Папка %1' labelpos='left'/>"_s.arg(name);
    default:
        return u"<filenameedit name='%1' caption='Слева|справа' labelpos='around'/>"_s.arg(name);
    }
}

// 300 elements: five group boxes, each holding four settings and five inner group boxes of
// ten settings each.
QString nestedDescription() {
    QString xml = u"<root><passcounter/>"_s;
    int leaf = 0;
    for (int outer = 0; outer < 5; ++outer) {
        xml += u"<groupbox caption='Раздел %1'>"_s.arg(outer);
        for (int index = 0; index < 4; ++index)
            xml += leafElement(leaf++);
        for (int inner = 0; inner < 5; ++inner) {
            xml += u"<groupbox caption='Подраздел %1.%2'>"_s.arg(outer).arg(inner);
            for (int index = 0; index < 10; ++index)
                xml += leafElement(leaf++);
            xml += u"</groupbox>"_s;
        }
        xml += u"</groupbox>"_s;
    }
    return xml + u"</root>"_s;
}

// The panel grows inside a plain host, so that the screen does not limit the interface's
// height. Reports the outermost layout passes of one LoadInterface.
void BM_NestedGroupBoxes300(benchmark::State& state) {
    static const bool registered = [] {
        RegisterElement<PassCounterNode>(u"passcounter"_s);
        return true;
    }();
    (void)registered;
    const QString xml = nestedDescription();
    const IxiStoragePtr storage = TxiMemoryStorage::CreateStorage();
    int passes = 0;
    for (auto _ : state) {
        QWidget host;
        auto* panel = new TxiInterfacePanel(&host);
        panel->resize(200, 100);
        panel->SetXISourceType(TxiSourceType::stRawXML);
        panel->SetXISource(xml);
        PassCounterNode::Passes() = 0;
        panel->LoadInterface(storage.get());
        passes = PassCounterNode::Passes();
        benchmark::DoNotOptimize(panel->height());
    }
    state.counters["passes"] = passes;
}
BENCHMARK(BM_NestedGroupBoxes300)->Unit(benchmark::kMillisecond);

} // namespace
