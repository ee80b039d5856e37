// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

namespace platform {

// "lorvane.settings": the damaged store files the settings layer meets, as it tells them to the
// damage handler (SettingsFile.h), for developers and for runs without a window.
Q_DECLARE_LOGGING_CATEGORY(SettingsLog)

} // namespace platform
