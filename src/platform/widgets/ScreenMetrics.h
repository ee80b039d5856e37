#pragma once

#include <QRect>
#include <optional>

class QWidget;

namespace platform {

// The screen's logical dots per inch in both directions: what the toolkit calls the
// screen's pixels per inch, the base of all scaling of sizes written for another screen.
struct DotsPerInch {
    double x = 96;
    double y = 96;
};

// The primary screen's logical dots per inch, or the values a ScreenDpiOverride set.
DotsPerInch screenDotsPerInch();

// Makes screenDotsPerInch() report fixed values while it lives, so that scaling can be
// checked at any resolution on any machine. Overrides nest; each restores what it found.
class ScreenDpiOverride {
public:
    ScreenDpiOverride(double x, double y);
    ~ScreenDpiOverride();
    ScreenDpiOverride(const ScreenDpiOverride&) = delete;
    ScreenDpiOverride& operator=(const ScreenDpiOverride&) = delete;

private:
    std::optional<DotsPerInch> previous_;
};

// The width and height of a window's sizing frame. Linux desktops have no such system
// metric, so this is the classic 4-pixel frame at 96 dots per inch, scaled to the screen.
int sizingFrameWidth();
int sizingFrameHeight();

// The part of the window's screen that windows may cover (without panels and docks).
QRect availableScreenArea(const QWidget& window);

} // namespace platform
