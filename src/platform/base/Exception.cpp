// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/Exception.h"

namespace platform {

// utf8_ is built from message_, not from the moved-from message; this works because message_ is
// declared first and so is already set.
Exception::Exception(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}

} // namespace platform
