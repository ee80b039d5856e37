// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/BaseLog.h"

namespace platform {

Q_LOGGING_CATEGORY(BaseLog, "lorvane.base")

} // namespace platform
