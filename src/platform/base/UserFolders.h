// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace platform {

// The per-user folder of what Lorvane keeps between runs that is neither settings nor a document:
// $XDG_STATE_HOME/lorvane, with ~/.local/state standing in when XDG_STATE_HOME is unset or not
// absolute. Read anew at every call, so that a test may move it.
QString userStateFolder();

} // namespace platform
