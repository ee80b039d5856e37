// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/widgets/StandardFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

// The overrides that the StandardFolderOverride objects alive at the time have put in place; empty
// while none lives. Being a function-local static, it exists before the first override's
// constructor touches it.
std::map<StandardFolder, QString>& overrides() {
    static std::map<StandardFolder, QString> paths;
    return paths;
}

// QDir::cleanPath drops a trailing "/" (except of "/" itself) and doubled separators.
QString withoutTrailingSlash(const QString& path) {
    return QDir::cleanPath(path);
}

// QStandardPaths gives the user's own folder for the location, which then loses any trailing or
// doubled separator, so "/home/u/Documents/" comes back as "/home/u/Documents".
QString userFolder(QStandardPaths::StandardLocation location) {
    return withoutTrailingSlash(QStandardPaths::writableLocation(location));
}

// The first entry of the XDG data search path that is not the user's own.
QString sharedDataFolder() {
    // Any entry equal to the user's writable folder is passed over, so the first shared one is
    // returned; when the search path lists nothing else, the result is empty.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (folder != own)
            return withoutTrailingSlash(folder);
    }
    return {};
}

QString systemFolderPath(StandardFolder folder) {
    switch (folder) {
    case StandardFolder::Personal:
        return userFolder(QStandardPaths::DocumentsLocation);
    case StandardFolder::MyPictures:
        return userFolder(QStandardPaths::PicturesLocation);
    case StandardFolder::MyVideo:
        return userFolder(QStandardPaths::MoviesLocation);
    case StandardFolder::MyMusic:
        return userFolder(QStandardPaths::MusicLocation);
    case StandardFolder::Desktop:
        return userFolder(QStandardPaths::DesktopLocation);
    case StandardFolder::AppData:
        return userFolder(QStandardPaths::GenericDataLocation);
    case StandardFolder::CommonAppData:
        return sharedDataFolder();
    case StandardFolder::ProgramFiles:
        // A fixed path, not asked of QStandardPaths.
        return QStringLiteral("/opt");
    case StandardFolder::CommonDocuments:
    case StandardFolder::CommonPictures:
    case StandardFolder::CommonVideo:
    case StandardFolder::CommonMusic:
    case StandardFolder::CommonDesktop:
    case StandardFolder::System:
    case StandardFolder::Windows:
        // These fall through to the empty result below.
        break;
    }
    return {};
}

} // namespace

QString standardFolderPath(StandardFolder folder) {
    // A folder with an override reports it, even an empty path, and the system's folder is not
    // asked for.
    const auto overridden = overrides().find(folder);
    return overridden != overrides().end() ? overridden->second : systemFolderPath(folder);
}

// The current overrides are copied before the new ones go in. For example, if an outer override
// sets Desktop to "/a" and an inner one sets Desktop to "/b" and MyPictures, the inner one saves
// {Desktop: "/a"}.
StandardFolderOverride::StandardFolderOverride(std::map<StandardFolder, QString> paths)
    : previous_(overrides()) {
    for (auto& [folder, path] : paths)
        overrides().insert_or_assign(folder, std::move(path));
}

StandardFolderOverride::~StandardFolderOverride() {
    // The whole map is replaced with the saved copy. Ending overrides in the reverse order of
    // their creation, as nested scopes do, restores each level in turn.
    overrides() = std::move(previous_);
}

} // namespace platform
