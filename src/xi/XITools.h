// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "xi/XIBase.h"

class QWidget;

// ---- Message walks ----------------------------------------------------------------------

// A message with the code and data that no handler has seen yet.
TxiNodeMessage InitMessage(std::int32_t code, const QString& data = {});

// Hands the message to the subtree of node depth first, parents before their children
// (node itself only when includeSelf), until a handler sets Handled. Returns the node that
// set it, or nullptr. A node whose PassesToChildren refuses the message keeps its subtree
// out of the walk, which goes on after that subtree.
TxiBaseControlNode* BroadcastMessage(TxiNodeMessage& message, TxiBaseControlNode& node,
                                     bool includeSelf);

// Hands the message to node (only when includeSelf), then to its parent and further up,
// until a handler sets Handled. Returns the node that set it, or nullptr.
TxiBaseControlNode* NotifyAncestors(TxiNodeMessage& message, TxiBaseControlNode& node,
                                    bool includeSelf);

// The root of the tree node belongs to, or nullptr when its topmost node is no root.
IxiRootNode* GetRootNode(TxiBaseControlNode& node);

// ---- Spacing and scaling ------------------------------------------------------------------

// The room left between controls and around them: twice the window sizing frame.
int HorzSpacing();
int VertSpacing();

// The dots per inch the description in use was written at ("dpix", "dpiy").
int DesignDpiX();
int DesignDpiY();

// Takes a description's dots per inch and recomputes the scale factors from them. Throws
// platform::EZeroDivide for a zero value, before anything changes.
void SetDesignDpi(int dpiX, int dpiY);

// Recomputes the scale factors from the screen's dots per inch and the design ones.
// Until the first call, sizes are taken as they are.
void UpdateScale();

// A size written at the design resolution, in screen pixels: rounded to the nearest
// integer, halves to the even neighbour; clamped to the int range.
int ScaleX(int size);
int ScaleY(int size);

// ---- Measuring ------------------------------------------------------------------------------

// Where the widget is in its parent's client coordinates.
TRect BoundsOf(const QWidget& widget);

// The window's client area with insetX (0: HorzSpacing) taken off the left and the right
// and insetY (0: VertSpacing) off the top and the bottom.
TRect GetInnerRect(const QWidget& window, int insetX, int insetY);

// Throws ExiDoesntFit with the shortfall when the control passes the area's right or
// bottom edge. The area's left and top are not checked.
void CheckFits(const TRect& area, const QWidget& control);
