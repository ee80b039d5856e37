// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>
#include <QString>

namespace editor {

// The windows are designed in pixels at 96 dots per inch; these map design pixels to the
// screen's logical resolution, so that a desktop set to a larger font scale gets larger windows.
int scaled(int designPixels);
QSize scaled(QSize designSize);
QRect scaled(const QRect& designRect);

// A font of family whose characters are pixelHeight design pixels high on the screen.
QFont designFont(const QString& family, int pixelHeight);

} // namespace editor
