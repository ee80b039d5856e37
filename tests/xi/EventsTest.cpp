// SPDX-License-Identifier: GPL-3.0-or-later
#include "XiTestNodes.h"
#include "platform/base/XmlDocument.h"
#include "support/TestNames.h"
#include "xi/XIEvents.h"
#include "xi/XIParser.h"
#include "xi/XIStorage.h"
#include "xi/XITools.h"

#include <gtest/gtest.h>
#include <map>
#include <optional>

using namespace Qt::StringLiterals;
using namespace xitest;

namespace {

// Reads the parameters back in order as param1 to paramN from the call's parameter storage; a
// missing key reads as an empty text, so an absent and an empty parameter look the same here.
std::vector<QString> ParamsOf(const TxiEventContainer& call) {
    std::vector<QString> params;
    for (std::int32_t number = 1; number <= call.ParamCount(); ++number)
        params.push_back(
            call.Params()->ReadString(u"param"_s + QString::number(number), QString()));
    return params;
}

// ---- Parsing call texts
// ----------------------------------------------------------------------------

struct ParseCase {
    // The call text to parse, followed by the name, the parameters and the error message expected
    // from it.
    QString text;
    QString procName;
    std::vector<QString> params;
    QString error; // empty: parses
};

// Prints the call text as the case's description in test output.
void PrintTo(const ParseCase& call, std::ostream* out) {
    *out << call.text.toStdString();
}

class EventParseTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(EventParseTest, SplitsTheCallIntoNameAndParameters) {
    const ParseCase& call = GetParam();
    try {
        const TxiEventContainer container(call.text);
        // Reaching this check means parsing succeeded, which is wrong when an error was expected.
        EXPECT_TRUE(call.error.isEmpty()) << "no error";
        EXPECT_EQ(container.ProcName(), call.procName);
        EXPECT_EQ(ParamsOf(container), call.params);
    } catch (const ExiParseError& error) {
        // When an error was expected, its message must match exactly.
        EXPECT_EQ(error.message(), call.error);
    }
}

// Blanks stay part of names and parameters. A / makes the next character literal, so a//b is a/b
// and /) is ). An empty piece before the closing parenthesis is dropped, so f(,) has one parameter
// and f() none. Text after the first call is ignored. An unterminated list keeps the parameters
// already completed. An opening parenthesis inside the list restarts the call with the piece
// before it as the name, so f(x(y) reads as x(y) and f(a,(b) has no name. A comma outside
// parentheses is a syntax error, and text without parentheses parses to an empty name.
INSTANTIATE_TEST_SUITE_P(
    CallTexts, EventParseTest,
    ::testing::Values(
        ParseCase{u"check(a,b)"_s, u"check"_s, {u"a"_s, u"b"_s}, {}},
        ParseCase{u"check(a, b )"_s, u"check"_s, {u"a"_s, u" b "_s}, {}},
        ParseCase{u"my proc(x)"_s, u"my proc"_s, {u"x"_s}, {}},
        ParseCase{u"f(a,,b)"_s, u"f"_s, {u"a"_s, QString(), u"b"_s}, {}},
        ParseCase{u"f(,)"_s, u"f"_s, {QString()}, {}}, ParseCase{u"f()"_s, u"f"_s, {}, {}},
        ParseCase{u"f(a/,b)"_s, u"f"_s, {u"a,b"_s}, {}},
        ParseCase{u"f(a//b)"_s, u"f"_s, {u"a/b"_s}, {}},
        ParseCase{u"f(/))"_s, u"f"_s, {u")"_s}, {}}, ParseCase{u"f(a,b"_s, u"f"_s, {u"a"_s}, {}},
        ParseCase{u"f(a/"_s, u"f"_s, {}, {}}, ParseCase{u"f(a)g(b,c)"_s, u"f"_s, {u"a"_s}, {}},
        ParseCase{u"f(a)(,"_s, u"f"_s, {u"a"_s}, {}}, ParseCase{u"f(x(y)"_s, u"x"_s, {u"y"_s}, {}},
        ParseCase{u"f(@node,@node:caption)"_s, u"f"_s, {u"@node"_s, u"@node:caption"_s}, {}},
        ParseCase{u"noparens"_s, QString(), {}, {}}, ParseCase{QString(), QString(), {}, {}},
        ParseCase{u"(a)"_s, {}, {}, u"Events: procedure name not found!"_s},
        ParseCase{u"f(a)(b)"_s, u"f"_s, {u"a"_s}, {}},
        ParseCase{u"a,b"_s, {}, {}, u"Events: syntax error!"_s},
        ParseCase{u"f(a,(b)"_s, {}, {}, u"Events: procedure name not found!"_s}),
    testsupport::caseNameBy([](const ParseCase& call) {
        // Blanks inside a call are kept, so they tell cases apart here.
        return QString(call.text).replace(u' ', u" space "_s);
    }));

TEST(EventContainerTest, IsBuiltOnlyFromAPresentNonEmptyAttribute) {
    // The element starts on the second line of this XML at the third column, after the newline and
    // two blanks; an attribute's parse error is reported at that position.
    const auto document = platform::XmlDocument::LoadXML(
        u"<root>\n  <box name=\"a\" empty=\"\" call=\"f(x)\" bad=\"a,b\"/></root>"_s);
    const platform::XmlNode& element = document->DocumentElement()->child(0);

    // An absent or empty attribute gives no container rather than an error.
    EXPECT_EQ(CreateEventContainer(element, u"absent"), nullptr);
    EXPECT_EQ(CreateEventContainer(element, u"empty"), nullptr);
    EXPECT_EQ(CreateEventContainer(element, u"call")->ProcName(), u"f"_s);
    try {
        CreateEventContainer(element, u"bad");
        FAIL() << "no error";
    } catch (const ExiParseError& error) {
        EXPECT_EQ(error.message(), u"Events: syntax error!"_s);
        EXPECT_EQ(error.line(), 2);
        EXPECT_EQ(error.column(), 3);
    }
}

// ---- Firing and dispatching
// --------------------------------------------------------------------------

// Records what a handler received.
struct Received {
    // The root the handler was given; it stays null until a call arrives.
    IxiRootNode* root = nullptr;
    // Each read key mapped to its text, with <absent> for keys the parameters lack.
    std::map<QString, QString> params;
    int calls = 0;
};

class EventFireTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestElements();
        // Registered for each test and removed in TearDown, because the handler captures this
        // fixture.
        RegisterEventHandler(
            u"eventFireProbe"_s, [this](IxiRootNode* root, const IxiStoragePtr& params) {
                ++received_.calls;
                received_.root = root;
                // Reads six parameters and the sender with a default of <absent>, so a parameter
                // passed as an empty text can be told from one that was not passed.
                for (const QString& key : {u"param1"_s, u"param2"_s, u"param3"_s, u"param4"_s,
                                           u"param5"_s, u"param6"_s, u"sender"_s})
                    received_.params[key] = params->ReadString(key, u"<absent>"_s);
            });
        root_ = ParseInterface(TxiSourceType::stRawXML,
                               u"<root><box name=\"source\"/><box name=\"empty\"/>"
                               "<box name=\"caller\"/></root>"_s);
        // Set while reading so that a test can change it later and show that references are
        // resolved when the call fires.
        NodeAs<TestBoxNode>(root_->FindNode(u"source"_s)).Value = u"at reading"_s;
    }

    void TearDown() override { UnregisterEventHandler(u"eventFireProbe"_s); }

    // Parses and fires the call with the whole tree as root and the caller box as sender.
    void Fire(const QString& callText) {
        TxiEventContainer(callText).Fire(root_.get(), *root_->FindNode(u"caller"_s));
    }

    ScopedScreen screen_{96, 96};
    std::unique_ptr<TxiRootControlNode> root_;
    Received received_;
};

TEST_F(EventFireTest, PassesFixedTextsReferencedValuesAndTheSender) {
    // Changed after SetUp, so param2 shows that the value is read when the call fires.
    NodeAs<TestBoxNode>(root_->FindNode(u"source"_s)).Value = u"at firing"_s;
    NodeAs<TestBoxNode>(root_->FindNode(u"source"_s)).Properties[u"caption"_s] = u"Source"_s;

    // The upper-case name still reaches the handler, because names match in any case.
    Fire(u"EVENTFIREPROBE(fixed,@source,@source:caption,@missing,,@empty)"_s);

    ASSERT_EQ(received_.calls, 1);
    EXPECT_EQ(received_.root, static_cast<IxiRootNode*>(root_.get()));
    // A reference to a missing node, an empty text and an empty value are all passed as
    // empty texts: the parameter is there.
    const std::map<QString, QString> expected{
        {u"param1"_s, u"fixed"_s}, {u"param2"_s, u"at firing"_s}, {u"param3"_s, u"Source"_s},
        {u"param4"_s, QString()},  {u"param5"_s, QString()},      {u"param6"_s, QString()},
        {u"sender"_s, u"caller"_s}};
    EXPECT_EQ(received_.params, expected);
}

TEST_F(EventFireTest, AlwaysPassesTheSender) {
    Fire(u"eventFireProbe()"_s);

    // The sender is passed even to a call without parameters, and param1 is then absent.
    EXPECT_EQ(received_.params[u"sender"_s], u"caller"_s);
    EXPECT_EQ(received_.params[u"param1"_s], u"<absent>"_s);
}

TEST_F(EventFireTest, ReferencesNeedARootWithAStorage) {
    const TxiEventContainer fixedOnly(u"eventFireProbe(a)"_s);
    const TxiEventContainer withReference(u"eventFireProbe(a,@source)"_s);
    // A sender that belongs to no tree, built with no parent.
    const TestBoxNode sender(nullptr);

    // Fixed texts need no root, so the handler runs and receives a null root.
    fixedOnly.Fire(nullptr, sender);
    EXPECT_EQ(received_.calls, 1);
    EXPECT_EQ(received_.root, nullptr);

    try {
        // Resolving @source needs the root's storage; the error is raised before dispatch, so the
        // count stays at 1.
        withReference.Fire(nullptr, sender);
        FAIL() << "no error";
    } catch (const ExiEventError& error) {
        EXPECT_EQ(error.message(), u"Events: root node not supporting storage interface!"_s);
    }
    EXPECT_EQ(received_.calls, 1);
}

TEST_F(EventFireTest, NamesTheEventThatIsNotRegistered) {
    // The message starts with the parsed name, which is empty for a text with no parentheses.
    for (const auto& [callText, message] :
         {std::pair{u"unknownEvent(a)"_s, u"unknownEvent event is not registered in event table"_s},
          std::pair{u"no parenthesis"_s, u" event is not registered in event table"_s}}) {
        try {
            Fire(callText);
            ADD_FAILURE() << "no error for " << callText.toStdString();
        } catch (const ExiEventError& error) {
            EXPECT_EQ(error.message(), message);
        }
    }
}

// ---- The event table
// ---------------------------------------------------------------------------------

class Listener {
public:
    // Takes the value parameter, or an empty text if it is absent, into heard.
    void Changed(IxiRootNode* /*root*/, const IxiStoragePtr& params) {
        heard = params->ReadString(u"value"_s, QString());
    }

    QString heard;
};

TEST(EventTableTest, DispatchesToABoundMemberFunction) {
    Listener listener;
    // Binds the handler to this object, so it must be unregistered before listener goes out of
    // scope.
    RegisterEventHandler(u"eventTableMember"_s, listener, &Listener::Changed);
    const IxiStoragePtr params = TxiMemoryStorage::CreateStorage();
    params->WriteString(u"value"_s, u"given"_s);

    // The name differs in case from the registered one and still reaches the handler.
    DispatchEvent(u"EventTableMember"_s, nullptr, params);
    UnregisterEventHandler(u"eventTableMember"_s);

    EXPECT_EQ(listener.heard, u"given"_s);
}

TEST(EventTableTest, KeepsTheFirstHandlerOfANameUntilItIsRemoved) {
    std::vector<int> calls;
    RegisterEventHandler(u"eventTableTwice"_s,
                         [&](IxiRootNode*, const IxiStoragePtr&) { calls.push_back(1); });
    // A second registration under the same name in another case is ignored; it neither adds a
    // handler nor replaces the first.
    RegisterEventHandler(u"EVENTTABLETWICE"_s,
                         [&](IxiRootNode*, const IxiStoragePtr&) { calls.push_back(2); });
    const IxiStoragePtr params = TxiMemoryStorage::CreateStorage();

    DispatchEvent(u"eventTableTwice"_s, nullptr, params);
    // Removal ignores case as well, and afterwards the name is unknown, so dispatching it throws.
    UnregisterEventHandler(u"EventTableTwice"_s);

    EXPECT_EQ(calls, std::vector{1});
    EXPECT_THROW(DispatchEvent(u"eventTableTwice"_s, nullptr, params), ExiEventError);
}

TEST(EventTableTest, AHandlerMayRemoveItselfWhileItRuns) {
    int calls = 0;
    RegisterEventHandler(u"eventTableOnce"_s, [&calls](IxiRootNode*, const IxiStoragePtr&) {
        ++calls;
        // Unregistering from inside the running handler must not disturb the dispatch in progress;
        // the next dispatch then finds no handler.
        UnregisterEventHandler(u"eventTableOnce"_s);
    });

    DispatchEvent(u"eventTableOnce"_s, nullptr, TxiMemoryStorage::CreateStorage());

    EXPECT_EQ(calls, 1);
    EXPECT_THROW(DispatchEvent(u"eventTableOnce"_s, nullptr, TxiMemoryStorage::CreateStorage()),
                 ExiEventError);
}

TEST(EventTableTest, AcceptsAnEmptyEventName) {
    bool called = false;
    // An empty name is a valid key: a call text without parentheses parses to that name and
    // reaches this handler.
    RegisterEventHandler(QString(),
                         [&called](IxiRootNode*, const IxiStoragePtr&) { called = true; });

    TxiEventContainer(u"no parenthesis"_s).Fire(nullptr, TestBoxNode(nullptr));
    UnregisterEventHandler(QString());

    EXPECT_TRUE(called);
}

} // namespace
