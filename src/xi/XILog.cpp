// SPDX-License-Identifier: GPL-3.0-or-later
#include "xi/XILog.h"

namespace xi {

Q_LOGGING_CATEGORY(XiLog, "lorvane.xi")

} // namespace xi
