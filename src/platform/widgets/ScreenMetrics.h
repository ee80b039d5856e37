// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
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

// The part of the window's screen that windows may cover (without panels and docks), or
// the area an AvailableScreenOverride set.
QRect availableScreenArea(const QWidget& window);

// Makes availableScreenArea() report a fixed area while it lives, so that windows can be
// checked against a small screen on any machine. Overrides nest; each restores what it
// found.
class AvailableScreenOverride {
public:
    explicit AvailableScreenOverride(QRect area);
    ~AvailableScreenOverride();
    AvailableScreenOverride(const AvailableScreenOverride&) = delete;
    AvailableScreenOverride& operator=(const AvailableScreenOverride&) = delete;

private:
    std::optional<QRect> previous_;
};

// The room the desktop's frame takes on each side of a top-level window's client area. The
// desktop frames a window only once it is shown, so until then this is the frame of another
// framed window of the program, or, with none, a sizing frame on every side and a title bar
// above, as the style draws one.
QMargins windowFrameMargins(const QWidget& window);

// Where a top-level window whose client area is at client goes so that all of it, frame
// included, lies within area: moved as little as needed, and shrunk first when it is
// larger than the area allows.
QRect clientGeometryWithin(const QRect& area, const QMargins& frame, const QRect& client);

} // namespace platform
