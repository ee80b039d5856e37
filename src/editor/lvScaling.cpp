// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/lvScaling.h"

#include "platform/widgets/ScreenMetrics.h"

namespace editor {

namespace {

constexpr double designDotsPerInch = 96.0;
constexpr double pointsPerInch = 72.0;

} // namespace

int scaled(int designPixels) {
    return qRound(designPixels * platform::screenDotsPerInch().y / designDotsPerInch);
}

QSize scaled(QSize designSize) {
    return {scaled(designSize.width()), scaled(designSize.height())};
}

QRect scaled(const QRect& designRect) {
    return {scaled(designRect.x()), scaled(designRect.y()), scaled(designRect.width()),
            scaled(designRect.height())};
}

QFont designFont(const QString& family, int pixelHeight) {
    // In points, which Qt turns into pixels at the screen's resolution: QScintilla takes only
    // point sizes.
    QFont font(family);
    font.setPointSizeF(pixelHeight * pointsPerInch / designDotsPerInch);
    return font;
}

} // namespace editor
