// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace xi {

// "lorvane.xi": what the framework recovers from on its own (a handler's error that a message
// box reports, a stored value that cannot be read and gives the default), for developers.
// QT_LOGGING_RULES="lorvane.xi.debug=true" shows everything.
Q_DECLARE_LOGGING_CATEGORY(XiLog)

} // namespace xi
