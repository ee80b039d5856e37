// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/base/UserFolders.h"

#include <QScopeGuard>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

// XDG_STATE_HOME counts only when absolute: a relative one would move with the working folder.
TEST(UserStateFolder, FollowsAnAbsoluteXdgStateHomeElseTheHomeFolder) {
    const QByteArray savedState = qgetenv("XDG_STATE_HOME");
    const bool hadState = qEnvironmentVariableIsSet("XDG_STATE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", savedHome);
        if (hadState)
            qputenv("XDG_STATE_HOME", savedState);
        else
            qunsetenv("XDG_STATE_HOME");
    });
    qputenv("HOME", "/home/user");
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stateHome)
            qputenv("XDG_STATE_HOME", *c.stateHome);
        else
            qunsetenv("XDG_STATE_HOME");
        EXPECT_EQ(platform::userStateFolder(), c.folder);
    }
}

} // namespace
