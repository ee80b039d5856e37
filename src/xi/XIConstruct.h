// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIBase.h"

class QWidget;

// Places the children of node one below the other in container, VertSpacing apart, and
// returns the area they filled: area's Left, Top and Right, and the bottom of the last
// child. An empty area means the container's client area inset by the spacing units,
// measured anew for every pass. Only the last child is offered stretchLast.
// A child that does not fit raises ExiDoesntFit: with canResize false it leaves at once;
// with canResize true the window hosting the layout grows by the shortfall, until
// everything fits. A shortfall in height alone places that child again; any other starts
// the pass again from the first child.
TRect LayoutChildren(QWidget& container, const TRect& area, TxiBaseControlNode& node,
                     bool stretchLast, bool canResize);

// The window that grows for a layout in window: the window itself, or, when it fills its
// parent, the nearest ancestor that does not. Throws ExiCantResizeContainer when that
// window is docked to an edge.
QWidget& ResizeTarget(QWidget& window);

// Grows ResizeTarget(window) by dx and dy. Throws ExiCantResizeContainer when there is no
// such window or it does not take the size.
void ResizeContainer(QWidget& window, int dx, int dy);
