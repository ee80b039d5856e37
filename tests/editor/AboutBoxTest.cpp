// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvAboutDlg.h"
#include "editor/lvApplication.h"
#include "platform/widgets/ScreenMetrics.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests that the application title is set and that the about box lays out, scales and closes as
// designed. InterfaceFont swaps the application font and restores it when it goes out of scope,
// and platform::ScreenDpiOverride is used the same way for screen DPI. Each layout test declares
// these before TAboutBox, so they are active while the box is built and are undone only after it
// is destroyed. The 96 DPI, 11 pixel Arial case gives the design geometry; the other cases are
// compared against it.
struct Placement {
    QString name;
    QString text;
    QRect designGeometry; // only the position counts for labels, which size themselves
};

// Makes a font the application's interface font while it lives.
class InterfaceFont {
public:
    // The current font is saved before it is replaced, so the destructor can put it back.
    explicit InterfaceFont(const QFont& font) : previous_(QApplication::font()) {
        QApplication::setFont(font);
    }
    ~InterfaceFont() { QApplication::setFont(previous_); }

private:
    QFont previous_;
};

// Sets the size in pixels rather than points, so the font's size stays the same under the DPI
// overrides.
QFont fontOfPixelSize(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

TEST(ApplicationTitle, NamesTheApplicationAndLeavesWindowTitlesAlone) {
    const QString previousName = QCoreApplication::applicationName();
    SetApplicationTitle();
    EXPECT_EQ(QCoreApplication::applicationName(), u"Lorvane");
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"Lorvane");
    // A display name set apart from the name is what Linux desktops append to every window
    // title; the display name only follows the name while none is set.
    QCoreApplication::setApplicationName(u"probe"_s);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), u"probe");
    // Restoring the name keeps the probe value from leaking into other tests.
    QCoreApplication::setApplicationName(previousName);
}

TEST(AboutBox, ShowsItsTextsWhereTheDesignPutsThem) {
    const platform::ScreenDpiOverride designScreen(96, 96);
    // A font as narrow as the one the box was designed with.
    const InterfaceFont designFont(fontOfPixelSize(u"Arial"_s, 11));
    TAboutBox box;
    EXPECT_EQ(box.windowTitle(), u"О программе"_s);
    EXPECT_EQ(box.size(), QSize(354, 208));
    // Equal minimum and maximum sizes mean the user cannot resize the box.
    EXPECT_EQ(box.minimumSize(), box.maximumSize());
    EXPECT_EQ(box.findChild<QWidget*>(u"Panel1"_s)->geometry(), QRect(8, 8, 337, 145));
    auto* picture = box.findChild<QLabel*>(u"ProgramIcon"_s);
    EXPECT_EQ(picture->geometry(), QRect(8, 8, 128, 128));
    EXPECT_FALSE(picture->pixmap().isNull());

    const Placement labels[] = {
        {u"ProductName"_s, u"Lorvane"_s, {159, 8, 0, 0}},
        {u"Description"_s, u"Редактор разработчика для QSP"_s, {159, 33, 0, 0}},
        {u"Version"_s, u"Версия 0.2"_s, {159, 66, 0, 0}},
        {u"Author"_s, {}, {159, 85, 0, 0}},
        {u"Contact"_s, {}, {159, 104, 0, 0}},
    };
    for (const Placement& placement : labels) {
        SCOPED_TRACE(placement.name.toStdString());
        auto* label = box.findChild<QLabel*>(placement.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), placement.designGeometry.topLeft());
        // An empty expected text checks only the position, because the author and contact texts
        // are not fixed here.
        EXPECT_EQ(label->text(), placement.text.isEmpty() ? label->text() : placement.text);
        EXPECT_FALSE(label->text().isEmpty());
        // 337 is the panel's width, and the label positions are inside the panel.
        EXPECT_LE(label->geometry().right(), 337) << "the text fits the panel";
    }
    const QFont productFont = box.findChild<QLabel*>(u"ProductName"_s)->font();
    EXPECT_TRUE(productFont.bold());
    EXPECT_EQ(productFont.family(), u"Arial"_s);

    auto* ok = box.findChild<QPushButton*>(u"OKButton"_s);
    EXPECT_EQ(ok->text(), u"OK"_s);
    EXPECT_EQ(ok->geometry(), QRect(139, 172, 75, 25));
    EXPECT_TRUE(ok->isDefault());
}

TEST(AboutBox, GrowsWhenTheInterfaceFontIsWider) {
    const platform::ScreenDpiOverride designScreen(96, 96);
    const InterfaceFont wideFont(fontOfPixelSize(u"DejaVu Sans"_s, 16));
    TAboutBox box;
    auto* panel = box.findChild<QWidget*>(u"Panel1"_s);
    EXPECT_GT(box.width(), 354);
    // Only the width adapts to the font; the height stays at the design value.
    EXPECT_EQ(box.height(), 208);
    // This keeps the design margin: 354 − 17 = 337, the design panel width.
    EXPECT_EQ(panel->width(), box.width() - 17);
    for (const QLabel* label : panel->findChildren<QLabel*>())
        EXPECT_LE(label->geometry().right(), panel->width() - 8)
            << label->objectName().toStdString();
    const QRect ok = box.findChild<QPushButton*>(u"OKButton"_s)->geometry();
    // Allows one pixel because QRect centres are whole pixels.
    EXPECT_NEAR(ok.center().x(), box.rect().center().x(), 1);
}

TEST(AboutBox, ScalesWithTheScreen) {
    const InterfaceFont designFont(fontOfPixelSize(u"Arial"_s, 11));
    const platform::ScreenDpiOverride largeScreen(144, 144);
    TAboutBox box;
    EXPECT_EQ(box.size(), QSize(531, 312));
    // Each design value is multiplied by 144/96 = 1.5, and halves are rounded up: 139 becomes 209,
    // 75 becomes 113 and 25 becomes 38.
    EXPECT_EQ(box.findChild<QPushButton*>(u"OKButton"_s)->geometry(), QRect(209, 258, 113, 38));
}

// No font or DPI override is set, because only the closing behaviour is checked.
TEST(AboutBox, OkClosesIt) {
    TAboutBox box;
    box.show();
    box.findChild<QPushButton*>(u"OKButton"_s)->click();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
}

} // namespace
