// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "qsp/lvAnalyser.h"
#include "xi/XIInterfaces.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

// `lorvane --check FILE…`: the analyser's problems of sources, printed as compilers print
// theirs, so that an author's build script, CI job or commit hook can stop on them.
namespace editor {

// The user's own settings, in the store the main window keeps them in.
IxiStoragePtr createUserSettings();

// The location markers compile-and-run gives the compiler through the options in settings. A
// store that cannot be read, or options that cannot be split, give the default options' markers:
// a check that cannot tell the user's markers still checks.
qsp::SourceMarkers markersInSettings(IxiStorage& settings);

// Checks each file in the order given, reading it as the editor opens it, and writes each of its
// problems to out as "FILE:LINE:COLUMN: error: message" (or "warning"), in the order of lines and
// then columns; LINE and COLUMN are 1-based, COLUMN counting characters, and FILE is as given. A
// file that cannot be read is named on err with the reason. Returns 2 when a file could not be
// read, else 1 when any file has an error, else 0.
int runCheck(const QStringList& files, const qsp::SourceMarkers& markers, QTextStream& out,
             QTextStream& err);

} // namespace editor
