// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <map>

namespace platform {

// The well-known folders a settings description may name. The names come from the shell
// folders of the desktop the descriptions were first written for; the "Common" ones are
// shared by all users of the machine.
enum class StandardFolder {
    Personal,
    CommonDocuments,
    MyPictures,
    CommonPictures,
    MyVideo,
    CommonVideo,
    MyMusic,
    CommonMusic,
    Desktop,
    CommonDesktop,
    System,
    Windows,
    ProgramFiles,
    AppData,
    CommonAppData,
};

// The file-system path of the folder, without a trailing "/", or empty text when this
// system has no such folder. On Linux:
//
//   Personal        the user's XDG documents folder  (QStandardPaths::DocumentsLocation)
//   MyPictures      the user's XDG pictures folder   (PicturesLocation)
//   MyVideo         the user's XDG videos folder     (MoviesLocation)
//   MyMusic         the user's XDG music folder      (MusicLocation)
//   Desktop         the user's XDG desktop folder    (DesktopLocation)
//   AppData         the user's XDG data folder, ~/.local/share (GenericDataLocation)
//   CommonAppData   the first system-wide XDG data folder, normally /usr/local/share
//   ProgramFiles    /opt, where add-on programs get a folder each
//   CommonDocuments, CommonPictures, CommonVideo, CommonMusic, CommonDesktop, System,
//   Windows         empty: Linux has no shared per-machine user folders and no
//                   operating-system folder that descriptions could sensibly point into
//
// The folders need not exist.
QString standardFolderPath(StandardFolder folder);

// Makes standardFolderPath() report the given paths while it lives (folders not in the
// map keep their real paths), so that what depends on the folders can be checked on any
// machine. Overrides nest; each restores what it found.
class StandardFolderOverride {
public:
    explicit StandardFolderOverride(std::map<StandardFolder, QString> paths);
    ~StandardFolderOverride();
    StandardFolderOverride(const StandardFolderOverride&) = delete;
    StandardFolderOverride& operator=(const StandardFolderOverride&) = delete;

private:
    std::map<StandardFolder, QString> previous_;
};

} // namespace platform
