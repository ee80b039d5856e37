// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/XmlDocument.h"
#include "xi/XIComponents.h"
#include "xi/XIControls.h"
#include "xi/XIEvents.h"
#include "xi/XIListControls.h"
#include "xi/XISimpleSetupDialog.h"
#include "xi/XIStorage.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdio>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* usage =
    "usage: xipreview DESCRIPTION [--dump] [NAME=VALUE]...\n"
    "Shows the settings description DESCRIPTION (an XML file) in the options dialog over a\n"
    "memory storage holding the given values (as texts) and, on OK, prints the stored\n"
    "values as name=value lines.\n"
    "With --dump nothing is shown: the description is read, laid out and loaded offscreen,\n"
    "and every control is printed in document order as tab-separated fields: element,\n"
    "node name (- when empty), part (control, label, rightlabel), left, top, width and\n"
    "height in pixels of the dialog's client area; a last line \"dialog\" gives the\n"
    "dialog's client width and height.\n"
    "An event call to \"echo\" (say onclick=\"echo(@Name)\") prints and shows its\n"
    "parameters, so that events can be tried out.\n";

// The parsed command line: the description path, whether --dump was given, and NAME=VALUE pairs in
// the order given, so a repeated name appears twice.
struct Arguments {
    QString description;
    bool dump = false;
    std::vector<std::pair<QString, QString>> values;
};

// Returns nullopt, which main answers with the usage text, for a second path, an unrecognised
// option or no path at all. "--dump" is matched before the '=' test. An argument with '=' past its
// first character is a pair, so "-x=1" gives ("-x", "1"). "=1" has its '=' at index 0 and is taken
// as the path if none is set yet.
std::optional<Arguments> parseArguments(int argc, char** argv) {
    Arguments arguments;
    for (int index = 1; index < argc; ++index) {
        const QString argument = QFile::decodeName(argv[index]);
        const qsizetype equals = argument.indexOf(u'=');
        if (argument == u"--dump")
            arguments.dump = true;
        else if (equals > 0)
            arguments.values.emplace_back(argument.left(equals), argument.mid(equals + 1));
        else if (arguments.description.isEmpty() && !argument.startsWith(u'-'))
            arguments.description = argument;
        else
            return std::nullopt;
    }
    if (arguments.description.isEmpty())
        return std::nullopt;
    return arguments;
}

void printLine(std::FILE* stream, const QString& line) {
    std::fprintf(stream, "%s\n", line.toUtf8().constData());
}

// ---- Dump -------------------------------------------------------------------------------------

struct Part {
    // The dump's part column; widget can be null (a labeled control without a right label, say),
    // and dumpNode skips such parts.
    QString name;
    const QWidget* widget;
};

// The widgets a node placed, by the names the dump gives them.
std::vector<Part> partsOf(const TxiBaseControlNode& node) {
    // The first cast that matches decides. A node of none of these kinds yields no parts, though
    // dumpNode still walks its children.
    if (const auto* labeled = dynamic_cast<const TxiLabeledControlNode*>(&node))
        return {{u"control"_s, labeled->Control()},
                {u"label"_s, labeled->Label()},
                {u"rightlabel"_s, labeled->RightLabel()}};
    if (const auto* box = dynamic_cast<const TxiCheckBoxNode*>(&node))
        return {{u"control"_s, box->Control()}};
    if (const auto* button = dynamic_cast<const TxiButtonNode*>(&node))
        return {{u"control"_s, button->Control()}};
    if (const auto* radioGroup = dynamic_cast<const TxiRadioGroupNode*>(&node))
        return {{u"control"_s, radioGroup->Control()}};
    if (const auto* frame = dynamic_cast<const TxiGroupBoxNode*>(&node))
        return {{u"control"_s, frame->Control()}};
    if (const auto* group = dynamic_cast<const TxiControlGroupNode*>(&node))
        return {{u"control"_s, group->Panel()}};
    if (const auto* gap = dynamic_cast<const TxiGapNode*>(&node))
        return {{u"control"_s, gap->Bevel()}};
    if (const auto* text = dynamic_cast<const TxiStaticTextNode*>(&node))
        return {{u"control"_s, text->Control()}};
    return {};
}

// The children of an element that became nodes: all but comments, in document order.
std::vector<const platform::XmlNode*> nodeElements(const platform::XmlNode* element) {
    std::vector<const platform::XmlNode*> elements;
    if (!element)
        return elements;
    for (const auto& child : element->childNodes()) {
        // Comment children are dropped because no node was built from them, and the index pairing
        // in dumpChildren depends on that.
        if (child->nodeName() != u"#comment")
            elements.push_back(child.get());
    }
    return elements;
}

void printPart(const QString& elementName, const QString& nodeName, const Part& part,
               const QWidget& dialog) {
    // mapTo gives the part's top-left corner in the dialog's coordinates, which is the client-area
    // position the dump reports, whatever widgets lie between them.
    const QPoint topLeft = part.widget->mapTo(&dialog, QPoint(0, 0));
    printLine(stdout, u"%1\t%2\t%3\t%4\t%5\t%6\t%7"_s.arg(elementName, nodeName, part.name)
                          .arg(topLeft.x())
                          .arg(topLeft.y())
                          .arg(part.widget->width())
                          .arg(part.widget->height()));
}

void dumpNode(const TxiBaseControlNode& node, const platform::XmlNode* element,
              const QWidget& dialog);

void dumpChildren(const TxiBaseControlNode& node, const platform::XmlNode* element,
                  const QWidget& dialog) {
    const auto elements = nodeElements(element);
    // Nodes and elements are paired by position. A node beyond the last element gets a null
    // element and is printed with "?" as its element name.
    for (std::size_t index = 0; index < node.Children().size(); ++index)
        dumpNode(*node.Children()[index], index < elements.size() ? elements[index] : nullptr,
                 dialog);
}

// The panels of a list kind's items, each under the "item" element it was read from. They
// all lie at one place, and only the selected item's panel is visible.
void dumpItemPanels(const TxiItemsCollection& items, const platform::XmlNode* element,
                    const QWidget& dialog) {
    // Only "item" children count, so other elements mixed in among the items do not shift the
    // pairing with the entries.
    std::vector<const platform::XmlNode*> itemElements;
    for (const platform::XmlNode* child : nodeElements(element)) {
        if (child->nodeName() == u"item")
            itemElements.push_back(child);
    }
    for (std::size_t index = 0; index < items.Entries().size(); ++index) {
        // An entry without a panel is skipped but still takes its index. Entries beyond the last
        // item element are not dumped.
        if (items.Entries()[index].Panel && index < itemElements.size())
            dumpNode(*items.Entries()[index].Panel, itemElements[index], dialog);
    }
}

void dumpNode(const TxiBaseControlNode& node, const platform::XmlNode* element,
              const QWidget& dialog) {
    // The element name comes from the separately parsed XML, not from the node; "?" marks a node
    // that has no matching element.
    const QString elementName = element ? element->nodeName() : u"?"_s;
    const QString nodeName = node.Name().isEmpty() ? u"-"_s : node.Name();
    for (const Part& part : partsOf(node)) {
        if (part.widget)
            printPart(elementName, nodeName, part, dialog);
    }
    dumpChildren(node, element, dialog);
    // Item panels are not among the node's children, so radio groups and combo lists walk them
    // separately after their children.
    if (const auto* radioGroup = dynamic_cast<const TxiRadioGroupNode*>(&node))
        dumpItemPanels(radioGroup->Items(), element, dialog);
    else if (const auto* comboList = dynamic_cast<const TxiComboListNode*>(&node))
        dumpItemPanels(comboList->Items(), element, dialog);
}

// The form is never shown. The description is read twice: once by the panel to build the nodes and
// load the storage values into them, and once here as plain XML to supply element names.
void dump(const QString& description, IxiStorage& storage) {
    TfrmOptions form;
    form.xiPanel->SetXISourceType(TxiSourceType::stFile);
    form.xiPanel->SetXISource(description);
    form.xiPanel->LoadInterface(&storage);
    const auto document = platform::XmlDocument::LoadFromFile(description);
    // Walking starts at the root's children under the document element, so the root itself prints
    // no line.
    dumpChildren(*form.xiPanel->Root(), document->DocumentElement(), form);
    // The closing line uses the form's own size, in the same pixel units as the parts above it.
    printLine(stdout, u"dialog\t%1\t%2"_s.arg(form.width()).arg(form.height()));
}

// ---- Preview ----------------------------------------------------------------------------------

QString valueText(const xi::StorageValue& value) {
    // Empty values give an empty text, date-times are written from their day count, and the
    // remaining numeric alternatives go through QString::number.
    return std::visit(
        [](const auto& item) -> QString {
            using T = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<T, std::monostate>)
                return {};
            else if constexpr (std::is_same_v<T, QString>)
                return item;
            else if constexpr (std::is_same_v<T, bool>)
                return item ? u"true"_s : u"false"_s;
            else if constexpr (std::is_same_v<T, xi::DateTimeValue>)
                return xi::dateTimeToIsoText(item.days);
            else
                return QString::number(item);
        },
        value);
}

// The parameters an event passes, one "key=value" line each.
QString eventParameters(const IxiStoragePtr& params) {
    QStringList lines;
    // Only memory storage can be listed item by item; parameters held in any other storage give an
    // empty text.
    if (const auto* memory = dynamic_cast<const TxiMemoryStorage*>(params.get())) {
        for (const TxiMemStorageItem& item : memory->Items())
            lines += item.Key + u'=' + valueText(item.Value);
    }
    return lines.join(u'\n');
}

void echo(IxiRootNode* /*root*/, const IxiStoragePtr& params) {
    const QString text = eventParameters(params);
    // The copy has its newlines turned into spaces so that each echo stays on one standard output
    // line, while the message box shows the original one-per-line text.
    printLine(stdout, u"echo: "_s + QString(text).replace(u'\n', u' '));
    QMessageBox::information(QApplication::activeWindow(), u"echo"_s, text);
}

void preview(const QString& description, TxiMemoryStorage& storage) {
    // Registered before the dialog opens, so that event calls to "echo" in the description find a
    // handler.
    RegisterEventHandler(u"echo"_s, echo);
    // A false result means the dialog was not accepted, and nothing is printed.
    if (!XIOptionsDialog(QFileInfo(description).fileName(), TxiSourceType::stFile, description,
                         &storage))
        return;
    // Every stored item is printed, both those given on the command line and those written by the
    // dialog.
    for (const TxiMemStorageItem& item : storage.Items())
        printLine(stdout, item.Key + u'=' + valueText(item.Value));
}

int fail(const QString& description, const QString& message, int line, int column) {
    // A positive line gives "path:line:column"; zero, which the general handler passes, gives the
    // path alone.
    const QString place =
        line > 0 ? u"%1:%2:%3"_s.arg(description).arg(line).arg(column) : description;
    printLine(stderr, place + u": "_s + message);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::optional<Arguments> arguments = parseArguments(argc, argv);
    if (!arguments) {
        std::fputs(usage, stderr);
        return 2;
    }
    // The platform plugin is chosen when QApplication is constructed, so this must come first. A
    // platform the user has already set is kept.
    if (arguments->dump && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        TxiMemoryStorage storage;
        // Every command-line value is stored as text; the dialog's controls read them from there.
        for (const auto& [name, value] : arguments->values)
            storage.WriteString(name, value);
        if (arguments->dump)
            dump(arguments->description, storage);
        else
            preview(arguments->description, storage);
    } catch (const ExiParseError& error) {
        return fail(arguments->description, error.message(), error.line(), error.column());
    } catch (const platform::EXmlError& error) {
        return fail(arguments->description, error.message(), error.line(), error.column());
    } catch (const platform::Exception& error) {
        return fail(arguments->description, error.message(), 0, 0);
    }
    return 0;
}
