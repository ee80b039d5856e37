// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/UserFolders.h"

#include "support/ScopedVariable.h"

#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// XDG_STATE_HOME counts only when absolute: a relative one would move with the working folder.
TEST(UserStateFolder, FollowsAnAbsoluteXdgStateHomeElseTheHomeFolder) {
    // HOME is fixed so that the fallback expectations can be exact paths.
    const testsupport::ScopedVariable home("HOME", "/home/user");
    // XDG_STATE_HOME starts unset; each case then sets it through set(), and std::nullopt unsets
    // it.
    const testsupport::ScopedVariable stateHome("XDG_STATE_HOME", std::nullopt);
    const struct {
        const char* name;
        std::optional<QByteArray> stateHome;
        QString folder;
    } cases[] = {
        {"absolute", "/var/state/", u"/var/state/lorvane"_s},
        {"unset", std::nullopt, u"/home/user/.local/state/lorvane"_s},
        {"empty", "", u"/home/user/.local/state/lorvane"_s},
        {"relative", "state", u"/home/user/.local/state/lorvane"_s},
    };
    // The trailing slash of "/var/state/" yields a single slash before the program's folder name,
    // and an empty value is treated exactly like an unset one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stateHome.set(c.stateHome);
        EXPECT_EQ(platform::userStateFolder(), c.folder);
    }
}

} // namespace
