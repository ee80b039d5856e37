// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/MaskedText.h"

#include "support/TestNames.h"

#include <QLineEdit>
#include <QStringList>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// One parameter of the suite: name becomes the generated test's name through caseNameBy, and mask
// is set on both edits, the empty mask meaning no mask at all.
struct MaskCase {
    QString name;
    QString mask;
};

class MaskedTextTest : public ::testing::TestWithParam<MaskCase> {};

// Whatever was typed, the text the edit gives back comes back unchanged through a fresh edit
// with the same mask, as a setting loaded and saved again without an edit must.
TEST_P(MaskedTextTest, GivesBackTheTextAnEditWithTheMaskGave) {
    // These texts go through setText rather than being keyed in, and they include the empty text,
    // lone literals and texts longer than some masks, so what is stored can differ from what was
    // typed.
    for (const QString& typed : {QString(), u"="_s, u"-"_s, u"7"_s, u"a-b"_s, u"==1"_s,
                                 u"79161234567"_s, u"x-"_s, u" 1"_s}) {
        QLineEdit source;
        source.setInputMask(GetParam().mask);
        source.setText(typed);
        // The expectation is the text as the masked edit reports it, never the typed text;
        // setMaskedText must reproduce exactly this.
        const QString stored = source.text();

        QLineEdit loaded;
        loaded.setInputMask(GetParam().mask);
        platform::setMaskedText(loaded, stored);
        // The typed text is printed because it, not the stored one, tells which input failed.
        EXPECT_EQ(loaded.text(), stored) << "typed \"" << typed.toStdString() << '"';
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, MaskedTextTest,
                         ::testing::Values(MaskCase{u"literal after an optional any"_s, u"x=9"_s},
                                           MaskCase{u"optional anys around a dash"_s, u"xx-x;_"_s},
                                           MaskCase{u"literal after an optional digit"_s,
                                                    u"98-9"_s},
                                           MaskCase{u"phone"_s, u"+9 (999) 998-99-99;_"_s},
                                           MaskCase{u"letters"_s, u"AAA-aaa"_s},
                                           MaskCase{u"escaped mask character"_s, u"x\\x9>x"_s},
                                           MaskCase{u"no mask"_s, QString()}),
                         testsupport::caseNameBy(&MaskCase::name));

// Three calls, the last repeating the second, must give exactly two textChanged notices: one for
// each real change, and none when the text is already there.
TEST(MaskedText, TellsOfTheTextItEndsWithOnce) {
    QLineEdit edit;
    edit.setInputMask(u"98-9"_s);
    QStringList told;
    QObject::connect(&edit, &QLineEdit::textChanged, [&](const QString& text) { told += text; });
    platform::setMaskedText(edit, u"18-"_s);
    platform::setMaskedText(edit, u"8-"_s);
    platform::setMaskedText(edit, u"8-"_s);
    EXPECT_EQ(told, QStringList({u"18-"_s, u"8-"_s}));
}

// Text beyond the mask's room is dropped just as QLineEdit::setText drops it: 12-34-56 against
// 99-99 leaves 12-34.
TEST(MaskedText, AnImpossibleTextIsSetAsTheEditSetsIt) {
    QLineEdit edit;
    edit.setInputMask(u"99-99"_s);
    platform::setMaskedText(edit, u"12-34-56"_s);
    EXPECT_EQ(edit.text(), u"12-34"_s);
}

} // namespace
