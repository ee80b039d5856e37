// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace platform {

// "lorvane.base": what the base layer recovers from on its own (a save backup it could not
// remove once the save it guarded was done), for developers.
Q_DECLARE_LOGGING_CATEGORY(BaseLog)

} // namespace platform
