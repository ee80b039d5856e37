// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Names the application "Lorvane" for the desktop and for the captions of its message
// boxes. Window titles stay exactly as each window sets them: Linux desktops would append
// an application display name to every one ("О программе — Lorvane"), so none is set.
void SetApplicationTitle();
