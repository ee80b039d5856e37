/*
 * Maps each SpecialFolder to a path on a freedesktop system. A process-wide map of overrides is
 * consulted first. Without an override, the user's folders come from Qt's standard locations,
 * CommonAppData from the first shared XDG data folder, and ProgramFiles is "/opt"; folders with no
 * such counterpart get an empty string. SpecialFolderOverride adds entries for its lifetime and
 * restores the earlier map when destroyed.
 */
#include "platform/SpecialFolders.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

namespace {

std::map<SpecialFolder, QString>& overrides() {
    // A function-local static, built on first use and shared by every caller, so overrides apply
    // across the whole process.
    static std::map<SpecialFolder, QString> paths;
    return paths;
}

// QDir::cleanPath drops a trailing "/" (except of "/" itself) and doubled separators.
QString withoutTrailingSlash(const QString& path) {
    return QDir::cleanPath(path);
}

QString userFolder(QStandardPaths::StandardLocation location) {
    return withoutTrailingSlash(QStandardPaths::writableLocation(location));
}

// The first entry of the XDG data search path that is not the user's own.
QString sharedDataFolder() {
    // The user's own data folder also appears in the search list, so it is skipped by comparing
    // against the writable location.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        if (folder != own)
            return withoutTrailingSlash(folder);
    }
    // Empty when the search path holds only the user's folder.
    return {};
}

QString systemFolderPath(SpecialFolder folder) {
    switch (folder) {
    case SpecialFolder::Personal:
        return userFolder(QStandardPaths::DocumentsLocation);
    case SpecialFolder::MyPictures:
        return userFolder(QStandardPaths::PicturesLocation);
    case SpecialFolder::MyVideo:
        return userFolder(QStandardPaths::MoviesLocation);
    case SpecialFolder::MyMusic:
        return userFolder(QStandardPaths::MusicLocation);
    case SpecialFolder::Desktop:
        return userFolder(QStandardPaths::DesktopLocation);
    case SpecialFolder::AppData:
        return userFolder(QStandardPaths::GenericDataLocation);
    case SpecialFolder::CommonAppData:
        return sharedDataFolder();
    case SpecialFolder::ProgramFiles:
        return QStringLiteral("/opt");
    case SpecialFolder::CommonDocuments:
    case SpecialFolder::CommonPictures:
    case SpecialFolder::CommonVideo:
    case SpecialFolder::CommonMusic:
    case SpecialFolder::CommonDesktop:
    case SpecialFolder::System:
    case SpecialFolder::Windows:
        // These folders have no counterpart here and fall through to an empty path.
        break;
    }
    return {};
}

} // namespace

QString specialFolderPath(SpecialFolder folder) {
    // An override wins even when its path is empty.
    const auto overridden = overrides().find(folder);
    return overridden != overrides().end() ? overridden->second : systemFolderPath(folder);
}

// The whole current map is copied first; only the given folders are then added or replaced, and
// the others keep their earlier overrides.
SpecialFolderOverride::SpecialFolderOverride(std::map<SpecialFolder, QString> paths)
    : previous_(overrides()) {
    for (auto& [folder, path] : paths)
        overrides().insert_or_assign(folder, std::move(path));
}

SpecialFolderOverride::~SpecialFolderOverride() {
    // Restores the map as it was at construction, so nested overrides come out right only when
    // they end in reverse order of creation.
    overrides() = std::move(previous_);
}

} // namespace platform
