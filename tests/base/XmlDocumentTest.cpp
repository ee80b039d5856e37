// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/XmlDocument.h"

#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QResource>
#include <QTemporaryDir>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sys/stat.h>

using namespace Qt::StringLiterals;
using platform::EXmlError;
using platform::XmlDocument;
using platform::XmlNode;

// Defined at global scope, beside QString, so that gtest's lookup finds it and failure messages
// show QString values as quoted text.
static void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace {

// Runs action, which must throw EXmlError, and hands the error back for inspection.
EXmlError xmlErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const EXmlError& error) {
        return error;
    }
    // Without an exception, a failure is recorded and an error with an empty message is returned,
    // so the caller's own comparisons also fail instead of crashing.
    ADD_FAILURE() << "no EXmlError was thrown";
    return EXmlError(QString());
}

const XmlNode& rootOf(const std::unique_ptr<XmlDocument>& document) {
    // Throwing here instead of dereferencing a null pointer turns a document without an element
    // into an uncaught exception, which gtest reports as a failure of that test.
    const XmlNode* root = document->DocumentElement();
    if (root == nullptr)
        throw std::logic_error("the document has no document element");
    return *root;
}

// The document element of <e a="value"/>, for reading one attribute.
std::unique_ptr<XmlDocument> elementWithA(const QString& value) {
    // toHtmlEscaped turns &, <, > and " into references, so any value, even one holding a quote,
    // reaches the attribute unchanged after parsing, and the cases measure only the conversion.
    return XmlDocument::LoadXML(u"<e a=\"%1\"/>"_s.arg(value.toHtmlEscaped()));
}

// ---- Attribute conversions -----------------------------------------------------------------

TEST(XmlAttributeTest, IntegersConvertFromDecimalAndHexadecimal) {
    // Leading zeros stay decimal ("007" is 7, not octal), and surrounding blanks are ignored.
    // "-0x80000000" is allowed because the sign applies to a magnitude that fits only when
    // negated, while "0x80000000" appears among the refused values. -2147483647 - 1 is written
    // because the literal 2147483648 does not fit an int.
    const struct {
        QString value;
        int expected;
    } cases[] = {
        {u"0"_s, 0},
        {u"42"_s, 42},
        {u"-17"_s, -17},
        {u"+5"_s, 5},
        {u"007"_s, 7},
        {u"  12  "_s, 12},
        {u"$1F"_s, 31},
        {u"0x1F"_s, 31},
        {u"0X1f"_s, 31},
        {u"-$10"_s, -16},
        {u"2147483647"_s, 2147483647},
        {u"-2147483648"_s, -2147483647 - 1},
        {u"0x7FFFFFFF"_s, 2147483647},
        {u"-0x80000000"_s, -2147483647 - 1},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toStdString());
        // The default -99 is never an expected value, so returning the default instead of
        // converting could not pass.
        EXPECT_EQ(rootOf(elementWithA(value)).GetIntAttr(u"a", -99), expected);
    }
}

TEST(XmlAttributeTest, BooleansConvertFromTheirWordsInAnyCase) {
    const struct {
        QString value;
        bool expected;
    } cases[] = {
        {u"true"_s, true},   {u"TRUE"_s, true}, {u"True"_s, true}, {u"false"_s, false},
        {u"False"_s, false}, {u"yes"_s, true},  {u"No"_s, false},  {u"on"_s, true},
        {u"OFF"_s, false},   {u"1"_s, true},    {u"0"_s, false},   {u" true "_s, true},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toStdString());
        // Passing the opposite of the expected value as the default means a fallback to the
        // default would fail the check.
        EXPECT_EQ(rootOf(elementWithA(value)).GetBoolAttr(u"a", !expected), expected);
    }
}

TEST(XmlAttributeTest, FloatsConvertWithAPointAsDecimalSeparator) {
    const struct {
        QString value;
        double expected;
    } cases[] = {
        {u"1.5"_s, 1.5}, {u"-0.25"_s, -0.25}, {u"+3"_s, 3},        {u" 2 "_s, 2},
        {u".5"_s, 0.5},  {u"5."_s, 5},        {u"1e3"_s, 1000},    {u"1.5E-2"_s, 0.015},
        {u"96"_s, 96},   {u"-0"_s, 0},        {u"1e308"_s, 1e308},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toStdString());
        // EXPECT_DOUBLE_EQ allows a few units in the last place, so decimal texts such as "1.5E-2"
        // need not round to exactly the same double as the literal 0.015.
        EXPECT_DOUBLE_EQ(rootOf(elementWithA(value)).GetFloatAttr(u"a", -99), expected);
    }
}

TEST(XmlAttributeTest, EnumerationsGiveTheIndexRegardlessOfCase) {
    // GetEnumAttr returns the position in this list of the word matched without regard to case or
    // surrounding blanks, so "LEFT" gives 1.
    const QStringList positions{u"top"_s, u"left"_s, u"below"_s, u"around"_s};
    const struct {
        QString value;
        int expected;
    } cases[] = {
        {u"top"_s, 0},
        {u"LEFT"_s, 1},
        {u" below "_s, 2},
        {u"Around"_s, 3},
    };
    for (const auto& [value, expected] : cases) {
        SCOPED_TRACE(value.toStdString());
        EXPECT_EQ(rootOf(elementWithA(value)).GetEnumAttr(u"a", positions, -1), expected);
    }
}

// Unlike strToInt, a hexadecimal attribute must fit the signed range: "0x80000000" is refused
// rather than wrapped. A Boolean accepts only the whole words and 1 or 0, so "y", "t" and "o"
// fail. An enumeration value must match a whole word, so "to" and "topleft" fail.
TEST(XmlAttributeTest, ValuesThatDoNotConvertAreRefused) {
    const QStringList positions{u"top"_s, u"left"_s};
    const struct {
        const char* type;
        std::function<void(const XmlNode&)> read;
        QStringList values;
    } cases[] = {
        {"integer",
         [](const XmlNode& e) { e.GetIntAttr(u"a", 1); },
         {u""_s, u" "_s, u"abc"_s, u"12abc"_s, u"1.5"_s, u"1 2"_s, u"2147483648"_s,
          u"-2147483649"_s, u"0x80000000"_s, u"99999999999999999999"_s, u"0x"_s, u"$"_s, u"0xG1"_s,
          u"--1"_s, u"+-1"_s, u"-"_s, u"1e3"_s, u"\u0663"_s, u"\uFF11"_s}},
        {"Boolean",
         [](const XmlNode& e) { e.GetBoolAttr(u"a", true); },
         {u""_s, u"2"_s, u"-1"_s, u"maybe"_s, u"truee"_s, u"y"_s, u"t"_s, u"o"_s}},
        {"float",
         [](const XmlNode& e) { e.GetFloatAttr(u"a", 1); },
         {u""_s, u"1,5"_s, u"1,000"_s, u"abc"_s, u"inf"_s, u"nan"_s, u"-infinity"_s, u"1e999"_s,
          u"0x10"_s, u"1.5.2"_s, u"1 5"_s}},
        {"enumeration",
         [&positions](const XmlNode& e) { e.GetEnumAttr(u"a", positions, 0); },
         {u""_s, u"middle"_s, u"topleft"_s, u"to"_s}},
    };
    for (const auto& [type, read, values] : cases) {
        for (const QString& value : values) {
            SCOPED_TRACE(std::string(type) + " from \"" + value.toStdString() + '"');
            // The document is kept in a named variable because rootOf returns a reference into it,
            // and the conversion must happen inside xmlErrorOf so that the error is caught there.
            const auto document = elementWithA(value);
            // Named in the capture: clang 14 cannot capture a structured binding.
            const EXmlError error = xmlErrorOf([&, &read = read] { read(rootOf(document)); });
            // Only the quoted value is checked here; the full wording of each message is checked
            // by ConversionErrorsNameAttributeElementAndValueAtTheElement.
            EXPECT_TRUE(error.message().contains(u"has the value \"%1\""_s.arg(value)))
                << error.message().toStdString();
        }
    }
}

TEST(XmlAttributeTest, TheDefaultAppliesOnlyWhenTheAttributeIsAbsent) {
    const auto document = XmlDocument::LoadXML(u"<e empty=\"\" name=\"x\"/>"_s);
    const XmlNode& element = rootOf(document);
    EXPECT_FALSE(element.hasAttribute(u"missing"));
    EXPECT_EQ(element.GetAttr(u"missing", u"fallback"_s), u"fallback"_s);
    EXPECT_EQ(element.GetIntAttr(u"missing", 96), 96);
    EXPECT_TRUE(element.GetBoolAttr(u"missing", true));
    EXPECT_DOUBLE_EQ(element.GetFloatAttr(u"missing", 2.5), 2.5);
    EXPECT_EQ(element.GetEnumAttr(u"missing", {u"a"_s}, 7), 7);

    // A present but empty attribute is a value, not an absence: GetAttr returns the empty text
    // instead of the fallback, and GetIntAttr throws because "" is no integer.
    EXPECT_TRUE(element.hasAttribute(u"empty"));
    EXPECT_EQ(element.GetAttr(u"empty", u"fallback"_s), QString());
    EXPECT_THROW(element.GetIntAttr(u"empty", 96), EXmlError);
}

TEST(XmlAttributeTest, AttributeNamesAreComparedExactly) {
    // The prefix q is bound to no namespace, yet the document loads, and the attribute is found
    // under its whole name "q:b".
    const auto document = XmlDocument::LoadXML(u"<e Name=\"x\" q:b=\"1\"/>"_s);
    const XmlNode& element = rootOf(document);
    EXPECT_FALSE(element.hasAttribute(u"name"));
    EXPECT_EQ(element.GetAttr(u"Name"), u"x"_s);
    EXPECT_EQ(element.GetAttr(u"q:b"), u"1"_s);
}

TEST(XmlAttributeTest, ValuesAreUnescapedAndNormalisedAsXmlDefines) {
    // Attribute-value normalisation replaces each tab and line break with one space, without
    // collapsing them, so "one\ttwo\nthree" becomes "one two three". Character references decode
    // like the named ones, and single quotes delimit values as double quotes do.
    const auto document =
        XmlDocument::LoadXML(u"<e a=\"x &amp; &lt;y&gt; &quot;z&quot; &#x416;&#1078;\" "
                             "b=\"one\ttwo\nthree\" c='single'/>"_s);
    const XmlNode& element = rootOf(document);
    EXPECT_EQ(element.GetAttr(u"a"), u"x & <y> \"z\" Жж"_s);
    EXPECT_EQ(element.GetAttr(u"b"), u"one two three"_s);
    EXPECT_EQ(element.GetAttr(u"c"), u"single"_s);
}

TEST(XmlAttributeTest, ConversionErrorsNameAttributeElementAndValueAtTheElement) {
    const auto document = XmlDocument::LoadXML(
        u"<root>\n  <gap size=\"big\" line=\"maybe\" step=\"1,5\" labelpos=\"middle\"/>\n</root>"_s);
    // child(0) is <gap> because the whitespace-only text around it makes no node.
    const XmlNode& gap = rootOf(document).child(0);
    const struct {
        std::function<void()> read;
        QString message;
    } cases[] = {
        {[&] { gap.GetIntAttr(u"size"); },
         uR"(Attribute "size" of element <gap> has the value "big", which is not an integer from -2147483648 to 2147483647.)"_s},
        {[&] { gap.GetBoolAttr(u"line"); },
         uR"(Attribute "line" of element <gap> has the value "maybe", which is not a Boolean (true or false, yes or no, on or off, 1 or 0).)"_s},
        {[&] { gap.GetFloatAttr(u"step"); },
         uR"(Attribute "step" of element <gap> has the value "1,5", which is not a finite number written with "." as the decimal separator.)"_s},
        {[&] {
             gap.GetEnumAttr(u"labelpos", {u"top"_s, u"left"_s, u"below"_s, u"around"_s}, 0);
         },
         u"Attribute \"labelpos\" of element <gap> has the value \"middle\", which is not one "
         "of the allowed values:\ntop\nleft\nbelow\naround."_s},
    };
    for (const auto& [read, message] : cases) {
        const EXmlError error = xmlErrorOf(read);
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.line(), 2);
        EXPECT_EQ(error.column(), 3);
    }
}

// ---- The node tree -------------------------------------------------------------------------

TEST(XmlTreeTest, ChildrenKeepDocumentOrderWithTheirNames) {
    // Of the nine lines, the declaration and the comment before <Root> lie outside the root
    // element, and the processing instruction inside it makes no node. That leaves five children,
    // and the comment inside the root stays as a "#comment" node. The text node keeps its blanks
    // and line breaks as written, because it holds more than whitespace.
    const auto document = XmlDocument::LoadXML(u"<?xml version=\"1.0\"?>\n"
                                               "<!-- before the root -->\n"
                                               "<Root>\n"
                                               "  <!-- c1 -->\n"
                                               "  <CheckBox/>\n"
                                               "  text one\n"
                                               "  <b><![CDATA[ <raw> ]]></b>\n"
                                               "  <?pi data?>\n"
                                               "  <c>x &amp; y<![CDATA[z]]></c>\n"
                                               "</Root>\n"_s);
    const XmlNode& root = rootOf(document);
    EXPECT_EQ(root.nodeName(), u"Root"_s);
    ASSERT_EQ(root.childCount(), 5u);
    const struct {
        QString name;
        bool isElement;
        QString text;
    } expected[] = {
        {u"#comment"_s, false, u" c1 "_s},
        {u"CheckBox"_s, true, QString()},
        {u"#text"_s, false, u"\n  text one\n  "_s},
        {u"b"_s, true, u" <raw> "_s},
        {u"c"_s, true, u"x & yz"_s},
    };
    for (std::size_t index = 0; index < root.childCount(); ++index) {
        SCOPED_TRACE(index);
        const XmlNode& child = root.child(index);
        // childNodes() holds pointers whose get() gives the very object child() returns, so both
        // ways reach the same node.
        EXPECT_EQ(&child, root.childNodes()[index].get());
        EXPECT_EQ(child.nodeName(), expected[index].name);
        EXPECT_EQ(child.isElement(), expected[index].isElement);
        // text() of a comment gives its content with the blanks inside the markers, and an empty
        // element gives an empty text.
        EXPECT_EQ(child.text(), expected[index].text);
    }
    // CDATA is text, and a run of text and CDATA is one text node.
    ASSERT_EQ(root.child(4).childCount(), 1u);
    EXPECT_EQ(root.child(4).child(0).nodeName(), u"#text"_s);
}

TEST(XmlTreeTest, WhitespaceBetweenElementsIsNotContent) {
    const struct {
        QString xml;
        std::size_t children;
    } cases[] = {
        {u"<r>\n\t <a/> \r\n <b/>\n</r>"_s, 2},
        {u"<r>  </r>"_s, 0},
        {u"<r> <!-- c --> <?pi?> </r>"_s, 1},
        {u"<r><![CDATA[ ]]></r>"_s, 1}, // written as CDATA, so meant as content
        {u"<r> x </r>"_s, 1},
    };
    for (const auto& [xml, children] : cases) {
        SCOPED_TRACE(xml.toStdString());
        // Whitespace-only text between children makes no node, but a comment does, while a
        // processing instruction does not; so "<r> <!-- c --> <?pi?> </r>" has one child.
        EXPECT_EQ(rootOf(XmlDocument::LoadXML(xml)).childCount(), children);
    }
}

TEST(XmlTreeTest, ElementTextJoinsTextAndElementChildrenWithSpaces) {
    const struct {
        QString xml;
        QString text;
    } cases[] = {
        {u"<text>Line one<br/>line two<!-- not shown --><b>bold<i>it</i></b></text>"_s,
         u"Line one line two bold it"_s},
        {u"<text>plain</text>"_s, u"plain"_s},
        {u"<text/>"_s, QString()},
        {u"<text><a/><b>x</b><c/></text>"_s, u"x"_s},
        {u"<text>a<?pi?>b</text>"_s, u"ab"_s},
    };
    for (const auto& [xml, text] : cases) {
        SCOPED_TRACE(xml.toStdString());
        // Children that give no text add no separator, so "<a/><b>x</b><c/>" gives just "x".
        // "a<?pi?>b" gives "ab" without a space, so the text on both sides of the processing
        // instruction forms one node, and the comment in the first case adds nothing.
        EXPECT_EQ(rootOf(XmlDocument::LoadXML(xml)).text(), text);
    }
}

TEST(XmlTreeTest, TheDtdAndInternalEntitiesMakeNoNodes) {
    // The DOCTYPE makes no node. The internal entity expands both in an attribute and in content,
    // where its text joins " world" in a single text node.
    const auto document =
        XmlDocument::LoadXML(u"<!DOCTYPE r [<!ENTITY e \"hello\">]><r a=\"&e;!\">&e; world</r>"_s);
    const XmlNode& root = rootOf(document);
    EXPECT_EQ(root.GetAttr(u"a"), u"hello!"_s);
    ASSERT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.child(0).text(), u"hello world"_s);
}

TEST(XmlTreeTest, DocumentsWithoutElementsHaveNoDocumentElement) {
    const QString documents[] = {
        QString(),
        u"  \n  "_s,
        u"<!-- only a comment -->"_s,
        u"<?xml version=\"1.0\"?>"_s,
        u"<?xml version=\"1.0\" encoding=\"cp1251\"?>\n<!-- c -->\n"_s,
    };
    for (const QString& xml : documents) {
        SCOPED_TRACE(xml.toStdString());
        // Each of these has no element at all, and LoadXML returns a document whose
        // DocumentElement() is null instead of throwing. Only text that is not markup, such as
        // "garbage" below, is an error.
        EXPECT_EQ(XmlDocument::LoadXML(xml)->DocumentElement(), nullptr);
    }
}

TEST(XmlTreeTest, AChildOutsideTheListIsAnError) {
    const auto document = XmlDocument::LoadXML(u"<r><a/></r>"_s);
    // child() checks its index against the list and throws platform::Exception for index 1 of a
    // one-child element.
    EXPECT_THROW(rootOf(document).child(1), platform::Exception);
}

// ---- Places ------------------------------------------------------------------------------

TEST(XmlPlaceTest, NodesKnowTheLineAndColumnWhereTheyStart) {
    const auto document = XmlDocument::LoadXML(u"<?xml version=\"1.0\"?>\n"
                                               "<root>\n"
                                               "  <a/>\n"
                                               "\t<b x=\"1\"\n"
                                               "     y=\"2\">text</b><!-- c -->\r\n"
                                               "<c>  <d/></c>\r<e/>жж<f/></root>"_s);
    const XmlNode& root = rootOf(document);
    const XmlNode& b = root.child(1);
    const XmlNode& c = root.child(3);
    // Lines and columns count from 1. A tab is one column, so <b> is at 4,2. CR LF ends one line
    // and so does a lone CR, so <c> and <e> both start at column 1. In "     y=\"2\">text" the
    // text begins at column 12, and the comment at 20 after "text</b>". Each Cyrillic letter is
    // one column, so <f> is at 7,7.
    const struct {
        const char* what;
        const XmlNode& node;
        int line;
        int column;
    } cases[] = {
        {"root", root, 2, 1},
        {"a", root.child(0), 3, 3},
        {"b", b, 4, 2},
        {"b's text", b.child(0), 5, 12},
        {"comment", root.child(2), 5, 20},
        {"c after CR LF", c, 6, 1},
        {"d after blanks", c.child(0), 6, 6},
        {"e after CR", root.child(4), 7, 1},
        {"text after e", root.child(5), 7, 5},
        {"f after two letters", root.child(6), 7, 7},
    };
    for (const auto& [what, node, line, column] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(node.line(), line);
        EXPECT_EQ(node.column(), column);
    }
}

TEST(XmlPlaceTest, MalformedXmlIsReportedWithTheReadersMessageAndPlace) {
    const struct {
        QString xml;
        QString message;
        int line;
        int column;
    } cases[] = {
        {u"<root>\n<a></b></root>"_s, u"Opening and ending tag mismatch."_s, 2, 7},
        {u"<root>\n  <a x=1/>\n</root>"_s, u"Expected ''' or '\"', but got '[0-9]'."_s, 2, 8},
        {u"<root>\n\n  <a x=\"1\"\n  y=\"<\"/>\n</root>"_s, u"Unexpected '<'."_s, 4, 6},
        {u"<root><a>"_s, u"Premature end of document."_s, 1, 9},
        {u"garbage"_s, u"Start tag expected."_s, 1, 1},
        {u"<r a=\"1\" a=\"2\"/>"_s, u"Attribute 'a' redefined."_s, 1, 16},
        {u"\n<?xml version=\"1.0\"?><r/>"_s, u"XML declaration not at start of document."_s, 2, 21},
        {u"<r>&undefined;</r>"_s, u"Entity 'undefined' not declared."_s, 1, 14},
    };
    for (const auto& [xml, message, line, column] : cases) {
        SCOPED_TRACE(xml.toStdString());
        const EXmlError error = xmlErrorOf([&xml = xml] { XmlDocument::LoadXML(xml); });
        EXPECT_EQ(error.message(), message);
        EXPECT_EQ(error.line(), line);
        EXPECT_EQ(error.column(), column);
    }
}

TEST(XmlPlaceTest, ExtraContentAfterTheDocumentElementIsMalformed) {
    const EXmlError error = xmlErrorOf([] { XmlDocument::LoadXML(u"<a/>\n<b/>"_s); });
    EXPECT_EQ(error.message(), u"Extra content at end of document."_s);
    EXPECT_EQ(error.line(), 2);
}

// ---- Files, encodings and resources -----------------------------------------------------

class XmlFileTest : public ::testing::Test {
protected:
    // Writes the bytes to a file in this test's own temporary folder and returns its path, for the
    // LoadFromFile cases.
    QString write(const QByteArray& bytes, const QString& name = u"doc.xml"_s) {
        const QString path = directory_.filePath(name);
        testsupport::writeFile(path, bytes);
        return path;
    }

    // gtest makes a new fixture for each test, so every test gets a fresh, empty folder that is
    // removed afterwards.
    QTemporaryDir directory_;
};

// "Загружать" in Windows-1251 and in UTF-8.
const QByteArray kCp1251Word = QByteArrayLiteral("\xC7\xE0\xE3\xF0\xF3\xE6\xE0\xF2\xFC");
const QString kWord = u"Загружать"_s;

TEST_F(XmlFileTest, TheDeclaredEncodingDecodesTheBytes) {
    const QByteArray utf8Word = kWord.toUtf8();
    const QByteArray bom = QByteArrayLiteral("\xEF\xBB\xBF");
    const struct {
        const char* what;
        QByteArray declaration;
        QByteArray word;
    } cases[] = {
        {"UTF-8 without a declaration", QByteArray(), utf8Word},
        {"UTF-8 declared", R"(<?xml version="1.0" encoding="UTF-8"?>)", utf8Word},
        {"utf8 declared", R"(<?xml version="1.0" encoding="utf8"?>)", utf8Word},
        {"declaration without encoding", R"(<?xml version="1.0"?>)", utf8Word},
        {"UTF-8 with a byte order mark", bom, utf8Word},
        {"byte order mark and UTF-8 declared", bom + R"(<?xml version="1.0" encoding="utf-8"?>)",
         utf8Word},
        {"cp1251", R"(<?xml version="1.0" encoding="cp1251"?>)", kCp1251Word},
        {"CP1251", R"(<?xml version="1.0" encoding="CP1251"?>)", kCp1251Word},
        {"windows-1251", R"(<?xml version="1.0" encoding="windows-1251"?>)", kCp1251Word},
        {"Windows-1251 in single quotes", R"(<?xml version='1.0' encoding='Windows-1251'?>)",
         kCp1251Word},
        {"cp1251 and standalone", R"(<?xml version="1.0" encoding="cp1251" standalone="yes"?>)",
         kCp1251Word},
    };
    for (const auto& [what, declaration, word] : cases) {
        SCOPED_TRACE(what);
        // The word appears both in an attribute and in element text, so both places must decode
        // through the declared encoding. With no declaration the file starts with a bare line
        // break.
        const QString path =
            write(declaration + "\n<root caption=\"" + word + "\">" + word + "</root>");
        const auto document = XmlDocument::LoadFromFile(path);
        EXPECT_EQ(rootOf(document).GetAttr(u"caption"), kWord);
        EXPECT_EQ(rootOf(document).text(), kWord);
    }
}

TEST_F(XmlFileTest, OtherEncodingsAreRefused) {
    const struct {
        const char* what;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"koi8-r", R"(<?xml version="1.0" encoding="koi8-r"?><r/>)",
         uR"(The document's encoding "koi8-r" is not supported; use UTF-8 or cp1251 (windows-1251).)"_s},
        {"ISO-8859-1", R"(<?xml version="1.0" encoding="ISO-8859-1"?><r/>)",
         uR"(The document's encoding "ISO-8859-1" is not supported; use UTF-8 or cp1251 (windows-1251).)"_s},
        {"UTF-16 by its byte order mark", QByteArrayLiteral("\xFF\xFE<\0r\0/\0>\0"),
         uR"(The document's encoding "UTF-16" is not supported; use UTF-8 or cp1251 (windows-1251).)"_s},
        {"a UTF-8 byte order mark contradicting the declaration",
         QByteArrayLiteral("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"cp1251\"?><r/>"),
         uR"(The document starts with a UTF-8 byte order mark but declares the encoding "cp1251".)"_s},
        {"cp1251 bytes without a declaration", "<r c=\"" + kCp1251Word + "\"/>",
         uR"(The document is not valid UTF-8 text; a document in another encoding must name it in its XML declaration, for example encoding="cp1251".)"_s},
    };
    for (const auto& [what, bytes, message] : cases) {
        SCOPED_TRACE(what);
        const QString path = write(bytes);
        // The message quotes the encoding name as the document writes it. UTF-16 is recognised
        // from its byte order mark without any declaration, and undeclared bytes that are not
        // valid UTF-8 are refused rather than guessed.
        EXPECT_EQ(xmlErrorOf([&] { XmlDocument::LoadFromFile(path); }).message(), message);
    }
}

TEST_F(XmlFileTest, ColumnsCountCharactersNotBytes) {
    // In UTF-8 each "ж" takes two bytes.
    const QString path = write(u"<r>жж<a/></r>"_s.toUtf8());
    const auto document = XmlDocument::LoadFromFile(path);
    // child(1) is <a/>, after the text node "жж". "<r>" takes columns 1 to 3 and the two letters 4
    // and 5, so <a> starts at column 6, not at 8 as a byte count would give.
    EXPECT_EQ(rootOf(document).child(1).column(), 6);
}

TEST_F(XmlFileTest, UnreadableFilesNameTheFileAndTheReason) {
    // The reason follows the system's wording for a missing file and ends with a period.
    const QString missing = directory_.filePath(u"missing.xml"_s);
    EXPECT_EQ(xmlErrorOf([&] { XmlDocument::LoadFromFile(missing); }).message(),
              u"Cannot read the file \"%1\": No such file or directory."_s.arg(missing));

    const QString folder = directory_.path();
    const EXmlError error = xmlErrorOf([&] { XmlDocument::LoadFromFile(folder); });
    EXPECT_TRUE(error.message().startsWith(u"Cannot read the file \"%1\": "_s.arg(folder)))
        << error.message().toStdString();
    EXPECT_EQ(error.line(), 0);
}

// "<r>", blanks and "</r>", size characters in all.
QString documentOfSize(qsizetype size) {
    // "<r>" and "</r>" take 7 characters, so size - 7 blanks make exactly size characters. All are
    // ASCII, so the UTF-8 bytes count the same, and size must be at least 7.
    return u"<r>"_s + QString(size - 7, u' ') + u"</r>"_s;
}

TEST_F(XmlFileTest, AFileLargerThanTheLimitIsRefusedUnread) {
    const QString atTheLimit = write(documentOfSize(platform::maxXmlDocumentSize).toUtf8());
    EXPECT_EQ(rootOf(XmlDocument::LoadFromFile(atTheLimit)).nodeName(), u"r"_s);

    const QString past = write(documentOfSize(platform::maxXmlDocumentSize + 1).toUtf8());
    const EXmlError error = xmlErrorOf([&] { XmlDocument::LoadFromFile(past); });
    // The message spells the limit as 4194304, which is 4 × 1024 × 1024, so this check ties
    // maxXmlDocumentSize to that value.
    EXPECT_EQ(error.message(), u"The file \"%1\" is larger than 4194304 bytes."_s.arg(past));
    EXPECT_EQ(error.line(), 0);
}

// A device would never end, and a pipe would hold the reader in the open until a writer came.
TEST_F(XmlFileTest, DevicesAndPipesAreRefusedUnopened) {
    // mkfifo makes a named pipe. /dev/zero stands for a device that yields bytes without end.
    const QString pipe = directory_.filePath(u"pipe.xml"_s);
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const QString& path : {u"/dev/zero"_s, pipe}) {
        SCOPED_TRACE(path.toStdString());
        const EXmlError error = xmlErrorOf([&] { XmlDocument::LoadFromFile(path); });
        EXPECT_EQ(error.message(),
                  u"Cannot read the file \"%1\": it is not a regular file (a device, a pipe or a "
                  u"folder)."_s.arg(path));
        EXPECT_EQ(error.line(), 0);
    }
}

// LoadXML takes text that is already decoded, so the encoding a declaration names is ignored, even
// an unsupported koi8-r, and so is a leading U+FEFF, where LoadFromFile would refuse koi8-r.
TEST(XmlTextTest, TextIsNotDecodedAgainByItsDeclaration) {
    const QString declarations[] = {
        u"<?xml version=\"1.0\" encoding=\"cp1251\"?>"_s,
        u"<?xml version=\"1.0\" encoding=\"koi8-r\"?>"_s,
        u"\uFEFF<?xml version=\"1.0\"?>"_s,
    };
    for (const QString& declaration : declarations) {
        SCOPED_TRACE(declaration.toStdString());
        const auto document = XmlDocument::LoadXML(declaration + u"<r c=\"Путь\"/>"_s);
        EXPECT_EQ(rootOf(document).GetAttr(u"c"), u"Путь"_s);
    }
}

// For text the same limit counts characters, not bytes: exactly maxXmlDocumentSize characters
// load, and one more is refused.
TEST(XmlTextTest, ATextLongerThanTheLimitIsRefused) {
    EXPECT_EQ(rootOf(XmlDocument::LoadXML(documentOfSize(platform::maxXmlDocumentSize))).nodeName(),
              u"r"_s);
    EXPECT_EQ(xmlErrorOf([] {
                  XmlDocument::LoadXML(documentOfSize(platform::maxXmlDocumentSize + 1));
              }).message(),
              u"The document is longer than 4194304 characters."_s);
}

TEST(XmlTextTest, TheBinaryFormIsRefused) {
    // LoadBinaryXML refuses every input, even bytes that are plain XML text.
    EXPECT_EQ(xmlErrorOf([] { XmlDocument::LoadBinaryXML("<r/>"); }).message(),
              u"The binary XML form is not supported; give the document as XML text."_s);
}

// A resource tree made by `rcc --binary --no-compress --format-version 1` from a .qrc that
// holds, under the prefix /RT_RCDATA, the file ID_TEST with these Windows-1251 bytes:
//   <?xml version="1.0" encoding="cp1251"?>
//   <root><checkbox caption="Загружать"/></root>
const unsigned char kTestResources[] = {
    0x71, 0x72, 0x65, 0x73, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x99, 0x00, 0x00, 0x00,
    0x14, 0x00, 0x00, 0x00, 0x6d, 0x00, 0x00, 0x00, 0x55, 0x3c, 0x3f, 0x78, 0x6d, 0x6c, 0x20,
    0x76, 0x65, 0x72, 0x73, 0x69, 0x6f, 0x6e, 0x3d, 0x22, 0x31, 0x2e, 0x30, 0x22, 0x20, 0x65,
    0x6e, 0x63, 0x6f, 0x64, 0x69, 0x6e, 0x67, 0x3d, 0x22, 0x63, 0x70, 0x31, 0x32, 0x35, 0x31,
    0x22, 0x3f, 0x3e, 0x0a, 0x3c, 0x72, 0x6f, 0x6f, 0x74, 0x3e, 0x3c, 0x63, 0x68, 0x65, 0x63,
    0x6b, 0x62, 0x6f, 0x78, 0x20, 0x63, 0x61, 0x70, 0x74, 0x69, 0x6f, 0x6e, 0x3d, 0x22, 0xc7,
    0xe0, 0xe3, 0xf0, 0xf3, 0xe6, 0xe0, 0xf2, 0xfc, 0x22, 0x2f, 0x3e, 0x3c, 0x2f, 0x72, 0x6f,
    0x6f, 0x74, 0x3e, 0x0a, 0x00, 0x09, 0x04, 0x67, 0x29, 0xc1, 0x00, 0x52, 0x00, 0x54, 0x00,
    0x5f, 0x00, 0x52, 0x00, 0x43, 0x00, 0x44, 0x00, 0x41, 0x00, 0x54, 0x00, 0x41, 0x00, 0x07,
    0x0d, 0xa4, 0x8a, 0x04, 0x00, 0x49, 0x00, 0x44, 0x00, 0x5f, 0x00, 0x54, 0x00, 0x45, 0x00,
    0x53, 0x00, 0x54, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00,
    0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
    0x02, 0x00, 0x00, 0x00, 0x18, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00,
};

class XmlResourceTest : public ::testing::Test {
protected:
    // The resource tree is registered before each test and unregistered after it, so each test
    // finds the resource present and no test outside this fixture sees it.
    void SetUp() override { ASSERT_TRUE(QResource::registerResource(kTestResources)); }
    void TearDown() override { QResource::unregisterResource(kTestResources); }
};

TEST_F(XmlResourceTest, AResourceIsReadByTypeAndNameInItsDeclaredEncoding) {
    // The type and name given here are the prefix and file name in the resource tree, and the
    // cp1251 declaration inside is honoured as it is for files.
    const auto document = XmlDocument::LoadFromResource(u"RT_RCDATA"_s, u"ID_TEST"_s);
    const XmlNode& root = rootOf(document);
    ASSERT_EQ(root.childCount(), 1u);
    EXPECT_EQ(root.child(0).nodeName(), u"checkbox"_s);
    EXPECT_EQ(root.child(0).GetAttr(u"caption"), kWord);
}

TEST_F(XmlResourceTest, AMissingResourceIsNamed) {
    const struct {
        QString type;
        QString name;
    } cases[] = {
        {u"RT_RCDATA"_s, u"ID_SETTINGS"_s},
        {u"RT_HTML"_s, u"ID_TEST"_s},
    };
    for (const auto& [type, name] : cases) {
        EXPECT_EQ(xmlErrorOf([&type = type, &name = name] {
                      // A wrong name and a wrong type give the same message, which names the
                      // resource first and its type second.
                      XmlDocument::LoadFromResource(type, name);
                  }).message(),
                  u"The program resource \"%1\" of type \"%2\" does not exist."_s.arg(name, type));
    }
}

// ---- Entities ----------------------------------------------------------------------------

QString billionLaughs(const QString& use) {
    // lol0 is "lol", and each lolN is ten references to lol(N-1), so lol9 would expand to 10^9
    // copies, 3 × 10^9 characters.
    QString xml = u"<!DOCTYPE lolz [<!ENTITY lol0 \"lol\">"_s;
    for (int level = 1; level <= 9; ++level) {
        xml += u"<!ENTITY lol%1 \"%2\">"_s.arg(level).arg(u"&lol%1;"_s.arg(level - 1).repeated(10));
    }
    return xml + u"]>"_s + use;
}

TEST(XmlEntityTest, NestedExpansionStopsAtTheLimit) {
    // Expansion is limited in an attribute value as well as in element content.
    const QString uses[] = {u"<lolz>&lol9;</lolz>"_s, u"<lolz a=\"&lol9;\"/>"_s};
    for (const QString& use : uses) {
        SCOPED_TRACE(use.toStdString());
        EXPECT_EQ(xmlErrorOf([&] { XmlDocument::LoadXML(billionLaughs(use)); }).message(),
                  u"Entity expands to more characters than the entity expansion limit."_s);
    }
}

QString referencesToLargeEntity(int references) {
    // One entity of 4000 characters referenced the given number of times, so 100000 references
    // would expand to 400,000,000 characters.
    return u"<!DOCTYPE r [<!ENTITY big \"%1\">]><r>%2</r>"_s.arg(QString(4000, u'x'),
                                                                 u"&big;"_s.repeated(references));
}

TEST(XmlEntityTest, ManyReferencesToALargeEntityAreRefused) {
    const EXmlError error =
        xmlErrorOf([] { XmlDocument::LoadXML(referencesToLargeEntity(100000)); });
    // The references are counted before anything is expanded, and the limit is 1024 references.
    EXPECT_EQ(error.message(), u"The document makes 100000 references to its declared entities; "
                               "at most 1024 are expanded."_s);

    const auto document = XmlDocument::LoadXML(referencesToLargeEntity(1024));
    // Exactly 1024 references are allowed and all expand: 1024 × 4000 = 4,096,000 characters of
    // text.
    EXPECT_EQ(rootOf(document).text().size(), 1024 * 4000);
}

class XmlExternalEntityTest : public XmlFileTest {
protected:
    void SetUp() override {
        // directory_ exists before SetUp runs, because members are built with the fixture. The
        // file's contents must never show up in a result, and its file URL lets a declaration
        // point at it.
        secretUrl_ = QUrl::fromLocalFile(write("TOPSECRET", u"secret.txt"_s)).toString();
    }

    void expectRefused(const QString& xml, const QString& message) {
        // Besides the exact message, this checks that the secret file's contents do not appear in
        // it, so nothing from that file reached the error.
        const EXmlError error = xmlErrorOf([&xml = xml] { XmlDocument::LoadXML(xml); });
        EXPECT_EQ(error.message(), message);
        EXPECT_FALSE(error.message().contains(u"TOPSECRET"_s));
    }

    QString secretUrl_;
};

TEST_F(XmlExternalEntityTest, DeclaredExternalEntitiesAreRefused) {
    // A general entity by SYSTEM, a general entity by PUBLIC and a parameter entity referenced
    // inside the DTD are all refused with the same message naming "ext".
    const QString declarations[] = {
        u"<!ENTITY ext SYSTEM \"%1\">"_s,
        u"<!ENTITY ext PUBLIC \"-//x//y\" \"%1\">"_s,
        u"<!ENTITY % ext SYSTEM \"%1\"> %ext;"_s,
    };
    for (const QString& declaration : declarations) {
        SCOPED_TRACE(declaration.toStdString());
        expectRefused(u"<!DOCTYPE r [%1]><r>&ext;</r>"_s.arg(declaration.arg(secretUrl_)),
                      u"The document declares the external entity \"ext\"; external entities "
                      "are never loaded."_s);
    }
}

TEST_F(XmlExternalEntityTest, AnExternalDtdIsNotLoaded) {
    // The external DTD is not fetched, so "secret" stays undeclared and the reference to it is
    // what fails.
    const QString dtdUrl =
        QUrl::fromLocalFile(write("<!ENTITY secret \"TOPSECRET\">", u"ext.dtd"_s)).toString();
    expectRefused(u"<!DOCTYPE r SYSTEM \"%1\"><r>&secret;</r>"_s.arg(dtdUrl),
                  u"The entity \"secret\" is not declared in the document; external entities "
                  "and DTDs are never loaded."_s);
}

// ---- Limits ------------------------------------------------------------------------------

// An element <a> with count attributes a0="" a1="" ….
QString elementWithAttributes(qsizetype count) {
    // For count 2 this gives <a a0="" a1=""/>.
    QString element = u"<a"_s;
    for (qsizetype index = 0; index < count; ++index)
        element += u" a%1=\"\""_s.arg(index);
    return element + u"/>"_s;
}

TEST(XmlLimitTest, AnElementWithTooManyAttributesIsRefusedAtItsPlace) {
    const QString tooMany = elementWithAttributes(platform::maxXmlAttributes + 1);
    const struct {
        const char* what;
        QString xml;
        int line;
        int column;
    } cases[] = {
        {"written out", u"<r>\n  %1</r>"_s.arg(tooMany), 2, 3},
        {"in an entity's text", u"<!DOCTYPE r [<!ENTITY e '%1'>]>\n<r>&e;</r>"_s.arg(tooMany), 2,
         1},
    };
    for (const auto& [what, xml, line, column] : cases) {
        SCOPED_TRACE(what);
        const EXmlError error = xmlErrorOf([&xml = xml] { XmlDocument::LoadXML(xml); });
        EXPECT_EQ(error.message(), u"Element <a> has more than 256 attributes."_s);
        EXPECT_EQ(error.line(), line);
        EXPECT_EQ(error.column(), column);
    }
}

TEST(XmlLimitTest, EqualsSignsOutsideTagsOrInQuotesAreNoAttributes) {
    // With twice maxXmlAttributes equals signs in a processing instruction, an attribute value, a
    // comment and CDATA, the document would exceed the limit if any of them counted as attributes.
    // The element with exactly the limit must still load.
    const QString equalsSigns(2 * platform::maxXmlAttributes, u'=');
    const QString xml = u"<?pi %1?><r b='%1'><!-- %1 --><![CDATA[%1]]>%2</r>"_s.arg(
        equalsSigns, elementWithAttributes(platform::maxXmlAttributes));
    const auto document = XmlDocument::LoadXML(xml);
    // child(2) is <a>: the processing instruction comes before <r>, so the root's children are the
    // comment, the CDATA text and then <a>.
    EXPECT_EQ(rootOf(document).child(2).attributes().size(),
              std::size_t{platform::maxXmlAttributes});
}

TEST(XmlLimitTest, ReadingStopsAtTheFirstElementPastTheCallersLimit) {
    const platform::XmlLimits limits{.elements = 3};
    // Nested elements count as siblings do; the document element does not.
    EXPECT_EQ(rootOf(XmlDocument::LoadXML(u"<r><a><b/></a><c/></r>"_s, limits)).childCount(), 2u);

    // What follows the element past the limit is malformed, but never read.
    const EXmlError error =
        xmlErrorOf([&] { XmlDocument::LoadXML(u"<r><a><b/></a>\n<c/> <d/><e></r>"_s, limits); });
    EXPECT_EQ(error.message(),
              u"The document holds more than 3 elements below its document element."_s);
    EXPECT_EQ(error.line(), 2);
    EXPECT_EQ(error.column(), 6);
}

} // namespace
