#pragma once

#include <QString>

// What a backup, its proof and a takeover read of a whole database, and the backup journal.
// vireon-admin runs these on an attachment of the client library's own (no database trigger
// fires there), which takes no parameter: the texts are made here, every name written as a
// delimited identifier and every value as a literal, and run where the attachment is.
namespace BackupQueries {

// The practice's own tables (no system table, view or external file), by name.
QString userTables();
// The practice's own generators.
QString userGenerators();
// How many rows a table holds.
QString rowCount(const QString& table);
// A generator moved by step and its value after; 0 reads it without moving it.
QString generatorValue(const QString& generator, qint64 step = 0);

// Whether the database has the backup journal (1) or is older than it (0).
QString journalExists();
// A backup proved by a trial restore, stamped with the server's time: the file's name (cut to
// its column) and the rows it holds.
QString recordProved(const QString& file, qint64 rows);

} // namespace BackupQueries
