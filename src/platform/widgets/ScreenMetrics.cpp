#include "platform/widgets/ScreenMetrics.h"

#include "platform/base/Arithmetic.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace platform {

namespace {

constexpr double referenceDpi = 96;
constexpr double sizingFrameAtReference = 4;

std::optional<DotsPerInch>& dpiOverride() {
    static std::optional<DotsPerInch> value;
    return value;
}

} // namespace

DotsPerInch screenDotsPerInch() {
    if (dpiOverride())
        return *dpiOverride();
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
    const QScreen* screen = window.screen();
    return screen ? screen->availableGeometry() : QRect();
}

} // namespace platform
