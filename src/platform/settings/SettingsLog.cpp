// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/settings/SettingsLog.h"

namespace platform {

Q_LOGGING_CATEGORY(SettingsLog, "lorvane.settings")

} // namespace platform
