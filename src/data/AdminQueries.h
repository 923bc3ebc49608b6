#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace db {
class Connection;
}

// What the practice's administrator is told about the upkeep of the database.
namespace AdminQueries {

// When the last backup that a trial restore proved was made (the server's time), as
// vireon-admin backup records it in TB_SAUVEGARDE; a null time when none ever was. Only
// ADMINISTRATEUR (and the database's owner) may read it; for another profile the server
// refuses and the error says so.
bool lastProvedBackup(db::Connection* connection, QDateTime* when, QString* error);

// Whether a backup proved at `last` is too old at `now`: none at all, or more than two days.
bool backupOverdue(const QDateTime& last, const QDateTime& now);

// --- vireon-admin ---------------------------------------------------------------------

// Who owns a table (its owner holds every right on it whatever is granted).
bool tableOwner(db::Connection* connection, const QString& table, QString* owner, QString* error);
// The role this connection works under; empty for none.
bool currentRole(db::Connection* connection, QString* role, QString* error);
// How many other attachments the database has, the server's own left out.
bool otherAttachments(db::Connection* connection, int* count, QString* error);
// The database's own path on its server.
bool databasePath(db::Connection* connection, QString* path, QString* error);

// Recomputes the selectivity of every index of the practice's tables. Firebird measures it
// when an index is built (on the empty tables of a new practice) and on a restore only: a
// practice grown to millions of rows is otherwise planned as if it were empty, and reads
// whole tables where an index would find a patient's few rows. The owner's or the server
// administrator's to run; it reads every index once.
bool refreshIndexStatistics(const QSqlDatabase& db, QString* error);

} // namespace AdminQueries
