#pragma once

#include <QSettings>
#include <QString>

// The database login that every workstation uses. The password is a setting, kept beside
// the workstation's other settings; its default is the one the practice server is set up
// with (scripts/start-firebird.sh).
namespace DatabaseLogin {

QString user();
QString password();

// A settings file that holds the database password is its user's alone (0600). Run wherever
// the file is read or written: an editor may have made it readable by all. False when the
// file holds the password and stays open to others.
bool guardSettingsFile(const QSettings& settings);

} // namespace DatabaseLogin
