#pragma once

#include <QDateTime>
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

} // namespace AdminQueries
