// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/base/Cp1251Codec.h"
#include "platform/base/XmlDocument.h"
#include "support/TestFiles.h"
#include "support/TestNames.h"
#include "xi/XIControls.h"
#include "xi/XIParser.h"
#include "xi/XITools.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// Fixture for every parser test. Each test gets freshly registered elements and an empty creation
// log, and a ScopedScreen of 96 by 96 is held for the test's whole lifetime.
class ParserTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Registration runs before each test so that every element name used in the sources below
        // can be found.
        RegisterTestElements();
        RegisterStandardControls();
        // The log is emptied so that a test comparing Log() sees only the creations of its own
        // parse.
        Log().clear();
    }

    // Raw XML text is the source kind nearly every test here uses, so this wrapper saves repeating
    // it.
    static std::unique_ptr<TxiRootControlNode> Parse(const QString& xml) {
        return ParseInterface(TxiSourceType::stRawXML, xml);
    }

    // This is the screen resolution ScaleX and ScaleY scale to. With the default design resolution
    // of 96, ScaleX(100) stays 100.
    ScopedScreen screen_{96, 96};
};

// ---- Failures, with the place of the element where they arose --------------------------------

enum class Raises { ParseError, XmlError };

// One expected failure: the source to parse, which exception must come out, and where it must
// point.
struct FailureCase {
    const char* name;
    TxiSourceType sourceType;
    QString source;
    Raises raises;
    QString message; // checked for the framework's own errors only
    // Line of the reported element. It is 0 for failures tied to no element, such as a missing
    // root or an unreadable file.
    int line;
    int column; // -1: the reader's own matter
};

// Lets gtest print a failing case by its name rather than by its bytes.
void PrintTo(const FailureCase& failure, std::ostream* out) {
    *out << failure.name;
}

// count elements, each on a line of its own below "<root>".
QString ManyElements(int count) {
    // With count 2 the text is "<root>\n<plain/>\n<plain/>\n</root>", so the k-th element sits on
    // line k+1. That is why the over-limit case expects line maxDescriptionElements + 2.
    return u"<root>\n"_s + u"<plain/>\n"_s.repeated(count) + u"</root>"_s;
}

// Elements nested depth levels below "<root>", each on a line of its own.
QString NestedElements(int depth) {
    // With depth 2 the text is "<root>\n<plain>\n<plain></plain></plain></root>", so the deepest
    // element is on line depth+1. The over-limit case, with depth maxDescriptionDepth + 1,
    // therefore expects line maxDescriptionDepth + 2.
    return u"<root>"_s + u"\n<plain>"_s.repeated(depth) + u"</plain>"_s.repeated(depth) +
           u"</root>"_s;
}

QString AttributeOfLength(qsizetype length) {
    return u"<root>\n<plain name=\""_s + QString(length, u'n') + u"\"/></root>"_s;
}

class ParserFailureTest : public ParserTest, public ::testing::WithParamInterface<FailureCase> {};

// The body runs once for each FailureCase in the table below.
TEST_P(ParserFailureTest, RaisesItsErrorAtTheElement) {
    const FailureCase& failure = GetParam();
    try {
        ParseInterface(failure.sourceType, failure.source);
        // Reached only when parsing returned without throwing anything.
        FAIL() << "no error";
    } catch (const ExiParseError& error) {
        // ASSERT stops the case at once when the wrong kind of error came out, before its fields
        // are compared.
        ASSERT_EQ(failure.raises, Raises::ParseError) << error.what();
        EXPECT_EQ(error.message(), failure.message);
        EXPECT_EQ(error.line(), failure.line);
        EXPECT_EQ(error.column(), failure.column);
    } catch (const platform::EXmlError& error) {
        ASSERT_EQ(failure.raises, Raises::XmlError) << error.what();
        // The XML reader words its own messages, so only their presence is checked.
        EXPECT_FALSE(error.message().isEmpty());
        EXPECT_EQ(error.line(), failure.line) << error.what();
        // A column of -1 leaves the column to the reader.
        if (failure.column >= 0) {
            EXPECT_EQ(error.column(), failure.column) << error.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Descriptions, ParserFailureTest,
    ::testing::Values(
        FailureCase{"no document element", TxiSourceType::stRawXML, u"<!-- nothing -->"_s,
                    Raises::ParseError, u"Root not found."_s, 0, 0},
        FailureCase{"empty text", TxiSourceType::stRawXML, QString(), Raises::ParseError,
                    u"Root not found."_s, 0, 0},
        FailureCase{"unknown source kind", static_cast<TxiSourceType>(4), u"<root/>"_s,
                    Raises::ParseError, u"Root not found."_s, 0, 0},
        FailureCase{"unknown element", TxiSourceType::stRawXML,
                    u"<root>\n  <box name=\"a\"/>\n  <nonsense/>\n</root>"_s, Raises::ParseError,
                    u"Unknown element: <nonsense>"_s, 3, 3},
        FailureCase{"text between elements", TxiSourceType::stRawXML,
                    u"<root>\n<box name=\"a\"/>stray\n</root>"_s, Raises::ParseError,
                    u"Unknown element: <#text>"_s, 2, 16},
        FailureCase{"unknown element inside a container", TxiSourceType::stRawXML,
                    u"<root>\n<panel>\n  <panel>\n    <what/>\n  </panel>\n</panel>\n</root>"_s,
                    Raises::ParseError, u"Unknown element: <what>"_s, 4, 5},
        FailureCase{"value without name", TxiSourceType::stRawXML,
                    u"<root>\n<panel>\n    <box width=\"5\"/>\n</panel>\n</root>"_s,
                    Raises::ParseError, u"No 'name' attribute in persistent control node."_s, 3, 5},
        FailureCase{"event call without a name", TxiSourceType::stRawXML,
                    u"<root>\n <box name=\"a\" onmodify=\"(x)\"/>\n</root>"_s, Raises::ParseError,
                    u"Events: procedure name not found!"_s, 2, 2},
        FailureCase{
            "a name kept twice", TxiSourceType::stRawXML,
            u"<root><comboedit name=\"S\"/>\n<comboedit name=\"S\" default=\"x\"/></root>"_s,
            Raises::ParseError,
            u"Duplicate name \"S\": an earlier element keeps its value under it."_s, 2, 1},
        FailureCase{"a name kept twice, once inside a container", TxiSourceType::stRawXML,
                    u"<root>\n<box name=\"S\"/>\n<panel>\n  <box name=\"S\"/>\n</panel>\n</root>"_s,
                    Raises::ParseError,
                    u"Duplicate name \"S\": an earlier element keeps its value under it."_s, 4, 3},
        FailureCase{"letters in dpix", TxiSourceType::stRawXML, u"<root dpix=\"abc\"/>"_s,
                    Raises::XmlError, QString(), 1, 1},
        FailureCase{"negative dpix", TxiSourceType::stRawXML,
                    u"<!-- design -->\n  <root dpix=\"-96\"/>"_s, Raises::ParseError,
                    u"Attribute \"dpix\" of the document element has the value \"-96\", which is "
                    u"not a number of dots per inch of 1 or more."_s,
                    2, 3},
        FailureCase{"zero dpiy", TxiSourceType::stRawXML, u"<root dpiy=\"0\"/>"_s,
                    Raises::ParseError,
                    u"Attribute \"dpiy\" of the document element has the value \"0\", which is "
                    u"not a number of dots per inch of 1 or more."_s,
                    1, 1},
        FailureCase{"more elements than the limit", TxiSourceType::stRawXML,
                    ManyElements(maxDescriptionElements + 1), Raises::XmlError, QString(),
                    maxDescriptionElements + 2, 1},
        FailureCase{"elements nested deeper than the limit", TxiSourceType::stRawXML,
                    NestedElements(maxDescriptionDepth + 1), Raises::ParseError,
                    u"The description nests elements more than 64 levels deep."_s,
                    maxDescriptionDepth + 2, 1},
        FailureCase{"an attribute longer than the limit", TxiSourceType::stRawXML,
                    AttributeOfLength(maxDescriptionText + 1), Raises::ParseError,
                    u"Attribute \"name\" of element <plain> is longer than 65536 characters."_s, 2,
                    1},
        FailureCase{"letters in an integer attribute", TxiSourceType::stRawXML,
                    u"<root>\n  <box name=\"a\" width=\"wide\"/>\n</root>"_s, Raises::XmlError,
                    QString(), 2, 3},
        FailureCase{"Boolean attribute that is none", TxiSourceType::stRawXML,
                    u"<root>\n<panel closed=\"maybe\"/>\n</root>"_s, Raises::XmlError, QString(), 2,
                    1},
        FailureCase{"value outside an allowed list", TxiSourceType::stRawXML,
                    u"<root>\n\n<box name=\"a\" side=\"up\"/></root>"_s, Raises::XmlError,
                    QString(), 3, 1},
        FailureCase{"malformed XML", TxiSourceType::stRawXML,
                    u"<root>\n<box name=\"a\">\n</root>"_s, Raises::XmlError, QString(), 3, -1},
        FailureCase{"binary form", TxiSourceType::stRawBinaryXML, u"<root/>"_s, Raises::XmlError,
                    QString(), 0, 0},
        FailureCase{"missing file", TxiSourceType::stFile, u"/nonexistent/description.xml"_s,
                    Raises::XmlError, QString(), 0, 0},
        FailureCase{"missing resource", TxiSourceType::stResource, u"NO_SUCH_RESOURCE"_s,
                    Raises::XmlError, QString(), 0, 0}),
    testsupport::caseName);

// A file that declares koi8-r must fail with the XML reader's error.
TEST_F(ParserTest, RefusesAFileInAnUnknownEncoding) {
    // The temporary folder and the file in it are removed when the test ends.
    QTemporaryDir folder;
    const QString path = folder.filePath(u"description.xml"_s);
    testsupport::writeFile(path, "<?xml version=\"1.0\" encoding=\"koi8-r\"?>\n<root/>\n");

    EXPECT_THROW(ParseInterface(TxiSourceType::stFile, path), platform::EXmlError);
}

TEST_F(ParserTest, ReadsAFileInTheWindowsCyrillicCodePage) {
    QTemporaryDir folder;
    const QString path = folder.filePath(u"description.xml"_s);
    // The text is encoded to cp1251 bytes so that the file matches its own declaration. The
    // Cyrillic name must then come back unchanged.
    testsupport::writeFile(
        path,
        platform::cp1251::encode(
            u"<?xml version=\"1.0\" encoding=\"cp1251\"?>\n<root><box name=\"Путь\"/></root>"_s));

    const auto root = ParseInterface(TxiSourceType::stFile, path);

    ASSERT_EQ(root->Children().size(), 1u);
    EXPECT_EQ(root->Children()[0]->Name(), u"Путь"_s);
}

// ---- The tree that is built --------------------------------------------------------------------

TEST_F(ParserTest, BuildsOneNodePerElementInDocumentOrder) {
    // The inner box sits inside the panel, so the flat list below shows both document order and
    // parent links.
    const auto root = Parse(u"<root>\n"
                            "  <box name=\"first\" default=\"one\"/>\n"
                            "  <panel name=\"group\">\n"
                            "    <box name=\"inner\"/>\n"
                            "  </panel>\n"
                            "  <box name=\"last\"/>\n"
                            "</root>"_s);

    // NodesOf lists the nodes below the root with each container before its children: first,
    // group, inner, last.
    const auto nodes = NodesOf(*root);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[0]->Name(), u"first"_s);
    EXPECT_EQ(nodes[1]->Name(), u"group"_s);
    EXPECT_EQ(nodes[2]->Name(), u"inner"_s);
    EXPECT_EQ(nodes[3]->Name(), u"last"_s);
    // Top-level nodes hang under the root itself. The nested one hangs under the panel's node.
    EXPECT_EQ(nodes[0]->Parent(), root.get());
    EXPECT_EQ(nodes[2]->Parent(), nodes[1]);
    EXPECT_EQ(NodeAs<TestBoxNode>(nodes[0]).Default(), u"one"_s);
    // Every value element got a control, the last one included.
    EXPECT_NE(NodeAs<TestBoxNode>(nodes[3]).control(), nullptr);
}

TEST_F(ParserTest, CreatesAContainersControlAfterThoseOfItsChildren) {
    Parse(u"<root><panel name=\"outer\"><box name=\"a\"/><box name=\"b\"/></panel></root>"_s);

    // The children a and b are logged before their container outer.
    EXPECT_EQ(Log(), (std::vector{u"create:a"_s, u"create:b"_s, u"create:outer"_s}));
}

TEST_F(ParserTest, TakesANameTwiceWhenOnlyOneNodeKeepsAValueUnderIt) {
    // Containers keep no value of their own; names are exact, as storage keys are.
    const auto root = Parse(
        u"<root><panel name='S'><box name='S'/></panel><panel name='S'/><box name='s'/></root>"_s);
    // Only box S keeps a value under "S": the two panels keep none, and "s" differs in case. So no
    // duplicate is raised, and the root has three children.
    EXPECT_EQ(root->Children().size(), 3u);
}

// Element names are matched without regard to case, unlike the value names tested just above.
TEST_F(ParserTest, MatchesElementNamesInAnyLetterCase) {
    const auto root = Parse(u"<root><BOX name=\"a\"/><Box name=\"b\"/><Panel/></root>"_s);

    ASSERT_EQ(root->Children().size(), 3u);
    EXPECT_NE(dynamic_cast<TestBoxNode*>(root->Children()[0].get()), nullptr);
    EXPECT_NE(dynamic_cast<TestBoxNode*>(root->Children()[1].get()), nullptr);
    EXPECT_NE(dynamic_cast<TestPanelNode*>(root->Children()[2].get()), nullptr);
}

TEST_F(ParserTest, SkipsCommentsAnywhere) {
    const auto root = Parse(u"<root><!-- a --><box name=\"a\"/>"
                            "<panel><!-- b --><box name=\"b\"/><!-- c --></panel></root>"_s);

    // The comments add no nodes. The three nodes are a, the panel, and b, with b last.
    const auto nodes = NodesOf(*root);
    ASSERT_EQ(nodes.size(), 3u);
    EXPECT_EQ(nodes[2]->Name(), u"b"_s);
}

// A box holds no children, so the unknown element inside it is not reported and the nested box is
// not built. Under the root, the same unknown element fails the parse.
TEST_F(ParserTest, IgnoresElementsNestedInAnElementThatHoldsNone) {
    const auto root = Parse(u"<root><box name=\"a\"><nonsense/><box name=\"b\"/></box></root>"_s);

    ASSERT_EQ(root->Children().size(), 1u);
    EXPECT_TRUE(root->Children()[0]->Children().empty());
}

// ---- The element registry ----------------------------------------------------------------------

TEST_F(ParserTest, KeepsTheFirstRegistrationOfAName) {
    // The second call differs only in letter case and must not replace the first, so lookup in any
    // case still yields the box's factory.
    RegisterElement<TestBoxNode>(u"registeredTwice"_s);
    RegisterElement<TestPanelNode>(u"REGISTEREDTWICE"_s);

    EXPECT_EQ(FindElementClass(u"RegisteredTwice"), &CreateNodeOf<TestBoxNode>);
}

// An unregistered name yields a null factory.
TEST_F(ParserTest, FindsNoClassForAnUnregisteredName) {
    EXPECT_EQ(FindElementClass(u"neverRegistered"), nullptr);
}

// ---- Design resolution
// ---------------------------------------------------------------------------

struct DesignDpiCase {
    // Printed as the case name.
    const char* name;
    QString rootElement;
    int designX;
    int designY;
    // Worked out as 100 times the screen's 96, divided by designX.
    int scaledX; // ScaleX(100)
    int scaledY; // ScaleY(100)
};

void PrintTo(const DesignDpiCase& design, std::ostream* out) {
    *out << design.name;
}

class ParserDesignDpiTest : public ParserTest,
                            public ::testing::WithParamInterface<DesignDpiCase> {};

// Parse records the description's resolution for the process. Its tree is thrown away, because
// only DesignDpiX/Y and the scale functions are checked.
TEST_P(ParserDesignDpiTest, ScalesSizesFromTheDescriptionsResolution) {
    const DesignDpiCase& design = GetParam();

    Parse(design.rootElement);

    EXPECT_EQ(DesignDpiX(), design.designX);
    EXPECT_EQ(DesignDpiY(), design.designY);
    EXPECT_EQ(ScaleX(100), design.scaledX);
    EXPECT_EQ(ScaleY(100), design.scaledY);
}

// For "both given": ScaleX(100) = 100·96/48 = 200 and ScaleY(100) = 100·96/192 = 50. For "one
// given": ScaleY(100) = 100·96/120 = 80, while the absent dpix stays 96 and gives 100.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, ParserDesignDpiTest,
    ::testing::Values(DesignDpiCase{"absent", u"<root/>"_s, 96, 96, 100, 100},
                      DesignDpiCase{"both given", u"<root dpix=\"48\" dpiy=\"192\"/>"_s, 48, 192,
                                    200, 50},
                      DesignDpiCase{"one given", u"<root dpiy=\"120\"/>"_s, 96, 120, 100, 80}),
    testsupport::caseName);

// The first parse sets dpix to 48, so ScaleX(100) becomes 200. Each refused value, down to the int
// minimum -2147483648, must throw and leave both numbers as they were.
TEST_F(ParserTest, RefusesAResolutionBelowOneWithoutChangingTheScale) {
    Parse(u"<root dpix=\"48\"/>"_s);

    for (const QString& root : {u"<root dpix=\"0\"/>"_s, u"<root dpiy=\"0\"/>"_s,
                                u"<root dpix=\"-1\"/>"_s, u"<root dpiy=\"-2147483648\"/>"_s}) {
        EXPECT_THROW(Parse(root), ExiParseError) << root.toStdString();
        EXPECT_EQ(DesignDpiX(), 48);
        EXPECT_EQ(ScaleX(100), 200);
    }
}

// Each limit itself is accepted: exactly maxDescriptionElements children, maxDescriptionDepth
// nested nodes, and a name of maxDescriptionText characters. The failure table uses each limit
// plus one.
TEST_F(ParserTest, TakesADescriptionAtEveryLimit) {
    EXPECT_EQ(Parse(ManyElements(maxDescriptionElements))->Children().size(),
              std::size_t{maxDescriptionElements});
    EXPECT_EQ(NodesOf(*Parse(NestedElements(maxDescriptionDepth))).size(),
              std::size_t{maxDescriptionDepth});
    EXPECT_EQ(Parse(AttributeOfLength(maxDescriptionText))->Children().at(0)->Name().size(),
              maxDescriptionText);
}

} // namespace
