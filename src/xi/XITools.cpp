// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XITools.h"

#include "platform/base/Arithmetic.h"
#include "platform/widgets/ScreenMetrics.h"

#include <QWidget>
#include <algorithm>
#include <limits>

namespace {

constexpr int defaultDesignDpi = 96;

// Shared by every scaling call; SetDesignDpi replaces it as a whole, so the design values and
// factors never disagree. Factors start at 1, so sizes pass unchanged until the first SetDesignDpi
// or UpdateScale.
struct ScaleState {
    int designDpiX = defaultDesignDpi;
    int designDpiY = defaultDesignDpi;
    double factorX = 1;
    double factorY = 1;
};

ScaleState& scaleState() {
    static ScaleState state;
    return state;
}

// The zero check comes before the division, so a description giving 0 fails instead of yielding an
// infinite factor; a 144 dpi screen over a 96 design gives 1.5.
double ScaleFactor(double screenDpi, int designDpi) {
    if (designDpi == 0)
        throw platform::EZeroDivide();
    return screenDpi / designDpi;
}

// How far edge passes limit, as a non-negative int.
int Overshoot(int edge, int limit) {
    // Worked in 64 bits so edge minus limit cannot overflow int, then clamped: edge INT_MAX with
    // limit -10 gives INT_MAX.
    const auto overshoot = std::max<qint64>(0, qint64{edge} - limit);
    return static_cast<int>(std::min<qint64>(overshoot, std::numeric_limits<int>::max()));
}

} // namespace

// ---- Message walks ----------------------------------------------------------------------

TxiNodeMessage InitMessage(std::int32_t code, const QString& data) {
    return TxiNodeMessage{code, data, false};
}

TxiBaseControlNode* BroadcastMessage(TxiNodeMessage& message, TxiBaseControlNode& node,
                                     bool includeSelf) {
    // Once a handler in an earlier sibling's subtree sets Handled, nothing further is called and
    // that handler is passed back up through every recursion level.
    if (includeSelf && !message.Handled) {
        node.HandleMessage(message);
        if (message.Handled)
            return &node;
        // PassesToChildren is asked only after the node itself has seen the message; with
        // includeSelf false the children are walked unconditionally.
        if (!node.PassesToChildren(message))
            return nullptr;
    }
    for (const auto& child : node.Children()) {
        if (TxiBaseControlNode* handler = BroadcastMessage(message, *child, true))
            return handler;
    }
    return nullptr;
}

TxiBaseControlNode* NotifyAncestors(TxiNodeMessage& message, TxiBaseControlNode& node,
                                    bool includeSelf) {
    for (TxiBaseControlNode* current = includeSelf ? &node : node.Parent(); current;
         current = current->Parent()) {
        current->HandleMessage(message);
        if (message.Handled)
            return current;
    }
    return nullptr;
}

IxiRootNode* GetRootNode(TxiBaseControlNode& node) {
    TxiBaseControlNode* topmost = &node;
    while (topmost->Parent())
        topmost = topmost->Parent();
    // Yields nullptr when the topmost node does not implement IxiRootNode.
    return dynamic_cast<IxiRootNode*>(topmost);
}

// ---- Spacing and scaling ------------------------------------------------------------------

int HorzSpacing() {
    return 2 * platform::sizingFrameWidth();
}

int VertSpacing() {
    return 2 * platform::sizingFrameHeight();
}

int DesignDpiX() {
    return scaleState().designDpiX;
}

int DesignDpiY() {
    return scaleState().designDpiY;
}

void SetDesignDpi(int dpiX, int dpiY) {
    const platform::DotsPerInch screen = platform::screenDotsPerInch();
    // Both factors are computed before the assignment, so a zero dpi throws with the old state
    // intact.
    scaleState() = ScaleState{dpiX, dpiY, ScaleFactor(screen.x, dpiX), ScaleFactor(screen.y, dpiY)};
}

void UpdateScale() {
    // Rereads the screen resolution, for instance after it changed, and keeps the design values.
    SetDesignDpi(DesignDpiX(), DesignDpiY());
}

int ScaleX(int size) {
    // With factor 1.25, ScaleX(10) is 12.5, which rounds to the even 12.
    return platform::roundHalfEven(size * scaleState().factorX);
}

int ScaleY(int size) {
    return platform::roundHalfEven(size * scaleState().factorY);
}

// ---- Measuring ------------------------------------------------------------------------------

TRect BoundsOf(const QWidget& widget) {
    const QRect geometry = widget.geometry();
    // Width and height turn into the exclusive Right and Bottom edges of TRect.
    return {geometry.x(), geometry.y(), geometry.x() + geometry.width(),
            geometry.y() + geometry.height()};
}

TRect GetInnerRect(const QWidget& window, int insetX, int insetY) {
    // Only exactly 0 selects the default spacing; a negative inset is applied as given and widens
    // the rectangle.
    const int x = insetX == 0 ? HorzSpacing() : insetX;
    const int y = insetY == 0 ? VertSpacing() : insetY;
    const QRect client = window.contentsRect();
    return {client.x() + x, client.y() + y, client.x() + client.width() - x,
            client.y() + client.height() - y};
}

void CheckFits(const TRect& area, const QWidget& control) {
    const TRect bounds = BoundsOf(control);
    const int deltaX = Overshoot(bounds.Right, area.Right);
    const int deltaY = Overshoot(bounds.Bottom, area.Bottom);
    if (deltaX > 0 || deltaY > 0)
        throw ExiDoesntFit(deltaX, deltaY);
}
