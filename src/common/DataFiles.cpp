/*
 * Finds the practice's data files by searching the user's folder, then the installed system
 * folders, then the current directory. It also makes a writable copy in the user's folder on
 * demand. lookUp walks searchFolders in order and falls back to the user's path, and userCopy
 * fills that path by copying whatever lookUp found.
 */
#include "common/DataFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace DataFiles {

QString userFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Vireon");
}

QStringList installedFolders() {
    // The user's own data folder heads the list: it is not where packages install.
    const QString home = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    QStringList folders;
    for (const QString& folder :
         QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
        if (folder != home)
            folders << folder + QStringLiteral("/vireon");
    return folders;
}

QStringList searchFolders() {
    return QStringList{userFolder()} + installedFolders() + QStringList{QDir::currentPath()};
}

QString lookUp(const QString& name) {
    for (const QString& folder : searchFolders()) {
        const QString path = QDir(folder).filePath(name);
        if (QFileInfo(path).isFile())
            return path;
    }
    // With no copy anywhere, the user's path is returned although no file is there.
    return QDir(userFolder()).filePath(name);
}

QString userCopy(const QString& name) {
    const QString mine = QDir(userFolder()).filePath(name);
    if (QFileInfo::exists(mine))
        return mine;
    const QString read = lookUp(name);
    // If the user's folder cannot be created, the file that was read is returned instead of the
    // user's path.
    if (!QDir().mkpath(userFolder()))
        return read;
    // read equals mine only when lookUp found no file at all, since mine was just seen not to
    // exist: nothing is copied and the path is returned without a file.
    if (read != mine) {
        if (!QFile::copy(read, mine))
            return read;
        // An installed default is read-only; the user's copy is his to change.
        QFile::setPermissions(mine,
                              QFile::permissions(mine) | QFile::WriteOwner | QFile::ReadOwner);
    }
    return mine;
}

} // namespace DataFiles
