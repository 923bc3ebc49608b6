#pragma once

#include <QSqlDatabase>
#include <QString>

// The practice database's structure, numbered so that a newer Vireon upgrades an existing
// practice database in place without losing a row.
namespace PracticeSchema {

int latestVersion();

// The version an open database carries; 0 for an empty database.
bool currentVersion(const QSqlDatabase& db, int* version, QString* error);

// Applies every numbered script newer than the database's version, in order, up to version
// `upTo` (the latest when 0): an older practice's database, for the upgrade's own tests.
bool upgrade(const QSqlDatabase& db, QString* error, int upTo = 0);

} // namespace PracticeSchema
