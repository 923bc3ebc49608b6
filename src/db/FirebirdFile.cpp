/*
 * Helpers over the Firebird client API for connection strings, login blocks, error text, and
 * creating or dropping a database. Each call fills a status array that failed() checks, and
 * failures are turned into text for the caller.
 */
#include "db/FirebirdFile.h"

#include "db/Sql.h"

#include <ibase.h>

#include <cstring>
#include <vector>

namespace db {

QString statusText(const ISC_STATUS* status) {
    QStringList parts;
    const ISC_STATUS* vector = status;
    char buffer[512];
    // fb_interpret steps vector through each message and returns its length, 0 at the end;
    // messages are joined with " - ", after the SQL code.
    while (fb_interpret(buffer, sizeof buffer, &vector) > 0)
        parts << QString::fromLocal8Bit(buffer);
    return errorText(QString::number(isc_sqlcode(status)), parts.join(" - "));
}

std::vector<char> loginBlock(const ConnectionParams& params) {
    std::vector<char> dpb{isc_dpb_version1};
    // Each entry is a tag, one length byte, then the bytes: "ab" adds tag, 2, 'a', 'b'.
    auto add = [&dpb](char tag, const QByteArray& value) {
        dpb.push_back(tag);
        dpb.push_back(static_cast<char>(value.size()));
        dpb.insert(dpb.end(), value.begin(), value.end());
    };
    add(isc_dpb_user_name, params.user.toUtf8());
    add(isc_dpb_password, params.password.toUtf8());
    return dpb;
}

namespace {

bool failed(const ISC_STATUS* status) {
    // status[0] 1 marks a status vector, and a nonzero status[1] is an error code.
    return status[0] == 1 && status[1] != 0;
}

} // namespace

QString connectionString(const ConnectionParams& params) {
    const QString server = params.server.trimmed();
    // Example: server "srv" and database "/data/x.fdb" give "srv:/data/x.fdb"; an empty server
    // names a local file.
    return server.isEmpty() ? params.database : server + ':' + params.database;
}

bool createDatabase(const ConnectionParams& params, QString* error) {
    if (!params.server.trimmed().isEmpty() && !Connection::serverAnswers(params.server)) {
        *error = QStringLiteral("Le serveur %1 ne répond pas").arg(params.server.trimmed());
        return false;
    }
    // CREATE DATABASE takes no parameters; every spliced text is quoted.
    const QByteArray statement =
        QStringLiteral("CREATE DATABASE %1 USER %2 PASSWORD %3 PAGE_SIZE 16384 "
                       "DEFAULT CHARACTER SET UTF8")
            .arg(quoted(connectionString(params)), quoted(params.user), quoted(params.password))
            .toUtf8();
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_tr_handle transaction = 0;
    // With zero handles, CREATE DATABASE creates the database and leaves it attached in handle.
    isc_dsql_execute_immediate(status, &handle, &transaction, 0, statement.constData(),
                               SQL_DIALECT_V6, nullptr);
    if (failed(status)) {
        *error = statusText(status);
        return false;
    }
    // Releases the attachment the statement opened; its status is not checked.
    isc_detach_database(status, &handle);
    return true;
}

bool dropDatabase(const ConnectionParams& params, QString* error) {
    const QByteArray path = connectionString(params).toUtf8();
    const std::vector<char> dpb = loginBlock(params);
    ISC_STATUS_ARRAY status{};
    isc_db_handle handle = 0;
    isc_attach_database(status, 0, path.constData(), &handle, static_cast<short>(dpb.size()),
                        dpb.data());
    // Drops only after a successful attach; a failure of either call is reported below.
    if (!failed(status))
        isc_drop_database(status, &handle);
    if (failed(status)) {
        *error = statusText(status);
        return false;
    }
    return true;
}

} // namespace db
