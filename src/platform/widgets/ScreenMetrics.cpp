// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/ScreenMetrics.h"

#include "platform/base/Arithmetic.h"

#include <QApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>
#include <algorithm>

namespace platform {

namespace {

// Sizes below are written for a 96-dpi screen and scaled by the current dpi over this one: at 144
// dpi the 4-pixel sizing frame becomes 4 * 144 / 96 = 6 pixels.
constexpr double referenceDpi = 96;
constexpr double sizingFrameAtReference = 4;

// A function-local static, set up on first use; nullopt means no override is active. Each override
// object saves the value it found and puts it back when it goes, which is what lets overrides
// nest.
std::optional<DotsPerInch>& dpiOverride() {
    static std::optional<DotsPerInch> value;
    return value;
}

std::optional<QRect>& availableAreaOverride() {
    static std::optional<QRect> value;
    return value;
}

// The frame is the gap between the frame geometry and the client geometry on each side. Before the
// desktop has framed the window the two rectangles coincide, so every margin is zero and the
// caller falls back.
QMargins frameOf(const QWidget& window) {
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return {client.left() - frame.left(), client.top() - frame.top(),
            frame.right() - client.right(), frame.bottom() - client.bottom()};
}

// Only visible plain windows and dialogs without the frameless hint are asked for their frame, so
// a hidden or frameless window never hands over a zero frame.
bool isFramedWindow(const QWidget& window) {
    const Qt::WindowType type = window.windowType();
    return window.isVisible() && (type == Qt::Window || type == Qt::Dialog) &&
           !window.windowFlags().testFlag(Qt::FramelessWindowHint);
}

// The title bar height comes from the style and is added to the top margin only.
QMargins typicalFrame(const QWidget& window) {
    const int side = sizingFrameWidth();
    const int bottom = sizingFrameHeight();
    const int titleBar = window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return {side, bottom + titleBar, side, bottom};
}

} // namespace

DotsPerInch screenDotsPerInch() {
    if (dpiOverride())
        return *dpiOverride();
    // With no primary screen the default 96 by 96 is reported.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    return {screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()};
}

ScreenDpiOverride::ScreenDpiOverride(double x, double y) : previous_(dpiOverride()) {
    dpiOverride() = DotsPerInch{x, y};
}

ScreenDpiOverride::~ScreenDpiOverride() {
    dpiOverride() = previous_;
}

int sizingFrameWidth() {
    return roundHalfEven(sizingFrameAtReference * screenDotsPerInch().x / referenceDpi);
}

int sizingFrameHeight() {
    return roundHalfEven(sizingFrameAtReference * screenDotsPerInch().y / referenceDpi);
}

QRect availableScreenArea(const QWidget& window) {
    if (availableAreaOverride())
        return *availableAreaOverride();
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

AvailableScreenOverride::AvailableScreenOverride(QRect area) : previous_(availableAreaOverride()) {
    availableAreaOverride() = area;
}

AvailableScreenOverride::~AvailableScreenOverride() {
    availableAreaOverride() = previous_;
}

QMargins windowFrameMargins(const QWidget& window) {
    if (const QMargins own = frameOf(window); !own.isNull())
        return own;
    for (const QWidget* other : QApplication::topLevelWidgets()) {
        if (other == &window || !isFramedWindow(*other))
            continue;
        if (const QMargins frame = frameOf(*other); !frame.isNull())
            return frame;
    }
    return typicalFrame(window);
}

// Example: an area of 1000x800 at (0,0) with a frame of 4,24,4,4 leaves a room from (4,24) to
// (995,795). A 300x200 client at (900,100) keeps its size and gets left = max(4, min(900, 996 -
// 300)) = 696.
QRect clientGeometryWithin(const QRect& area, const QMargins& frame, const QRect& client) {
    const QRect room = area.marginsRemoved(frame);
    // expandedTo keeps the size non-negative when the frame alone is larger than the area.
    QRect placed(client.topLeft(), client.size().boundedTo(room.size()).expandedTo({0, 0}));
    // The far edge first, so that a window larger than the room keeps its near edge in it.
    placed.moveLeft(
        std::max(room.left(), std::min(placed.left(), room.right() + 1 - placed.width())));
    placed.moveTop(
        std::max(room.top(), std::min(placed.top(), room.bottom() + 1 - placed.height())));
    return placed;
}

} // namespace platform
