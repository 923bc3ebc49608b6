#pragma once

#include <QString>
#include <QStringList>

// The practice's own files beside the database: the consultation lexicon and the billing
// window's article file. A copy in the user's data folder wins over the defaults installed
// with the program, which win over a copy in the current directory, where installations
// built from source have kept them.
namespace DataFiles {

// The user's data folder: $XDG_DATA_HOME/Vireon, by default ~/.local/share/Vireon.
QString userFolder();

// The installed defaults: "vireon" in each system data folder ($XDG_DATA_DIRS, by default
// /usr/local/share then /usr/share).
QStringList installedFolders();

// Where a file is looked for, first to last.
QStringList searchFolders();

// The first copy of name that exists; the user's path when there is none.
QString lookUp(const QString& name);

// The user's copy of name, the one the program writes. Made on first use from the copy
// that was read until then, so that a change keeps the rest of that file. Where the user's
// folder cannot be written, the copy that is read.
QString userCopy(const QString& name);

} // namespace DataFiles
