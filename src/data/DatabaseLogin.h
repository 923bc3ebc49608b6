#pragma once

#include <QString>

// The database login that every workstation uses. The password is a setting, kept beside
// the workstation's other settings; its default is the one the practice server is set up
// with (scripts/start-firebird.sh).
namespace DatabaseLogin {

QString user();
QString password();

} // namespace DatabaseLogin
