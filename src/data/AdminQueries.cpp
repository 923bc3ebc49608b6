#include "data/AdminQueries.h"

#include "db/Connection.h"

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

} // namespace AdminQueries
