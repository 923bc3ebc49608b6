/*
 * Reads upkeep facts from the Firebird server: the last proved backup, a table's owner, the
 * current role, other attachments and the database path. Each is one scalar query through the
 * connection, reporting failure through error. refreshIndexStatistics alone runs on a raw
 * QSqlDatabase, recomputing every active user index in one server-side block.
 */
#include "data/AdminQueries.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QSqlQuery>

namespace AdminQueries {

bool lastProvedBackup(db::Connection* connection, QDateTime* when, QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT MAX(DATE_SAUVEGARDE) FROM TB_SAUVEGARDE", {}, &value, error))
        return false;
    *when = value.isNull() ? QDateTime() : value.toDateTime();
    return true;
}

bool backupOverdue(const QDateTime& last, const QDateTime& now) {
    // Two nights missed: one failed night can be a server switched off for a day.
    return !last.isValid() || last.secsTo(now) > 2 * 24 * 3600;
}

bool tableOwner(db::Connection* connection, const QString& table, QString* owner, QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT RDB$OWNER_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                            ":tableau",
                            {{"tableau", table}}, &value, error))
        return false;
    *owner = value.toString().trimmed();
    return true;
}

bool currentRole(db::Connection* connection, QString* role, QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE", {}, &value, error))
        return false;
    *role = value.toString().trimmed();
    return true;
}

bool otherAttachments(db::Connection* connection, int* count, QString* error) {
    QVariant value;
    // Leaves out this connection and every attachment flagged as the server's own; a NULL flag
    // counts as a user attachment.
    if (!connection->scalar("SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> "
                            "CURRENT_CONNECTION AND COALESCE(MON$SYSTEM_FLAG, 0) = 0",
                            {}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

bool databasePath(db::Connection* connection, QString* path, QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT MON$DATABASE_NAME FROM MON$DATABASE", {}, &value, error))
        return false;
    *path = value.toString().trimmed();
    return true;
}

bool refreshIndexStatistics(const QSqlDatabase& db, QString* error) {
    // Unprepared: the block's ":N" is no placeholder. Every name is the catalogue's own,
    // quoted for the statement it goes into.
    QSqlQuery query(db);
    if (query.exec("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$INDEX_NAME) "
                   "FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND "
                   "COALESCE(RDB$INDEX_INACTIVE, 0) = 0 INTO :N DO EXECUTE STATEMENT 'SET "
                   "STATISTICS INDEX \"' || REPLACE(:N, '\"', '\"\"') || '\"'; END"))
        return true;
    *error = db::errorText(query.lastError());
    return false;
}

} // namespace AdminQueries
