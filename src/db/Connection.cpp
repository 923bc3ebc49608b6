/*
 * Gives one named QIBASE registration an open and closed life with signals, a shared transaction
 * and a lost state. open() first probes a named server with a short TCP exchange so that a silent
 * server fails fast, then aims the handle through aimAt() and opens it. close() detaches the row
 * counter, emits aboutToClose, rolls back and closes, in that order. exec() and scalar() call
 * reconnectIfLost() before running, and mark the connection lost when db::exec reports a
 * connection error. markLost() only records the loss and queues one lost() signal.
 * openAttachment() and closeAttachment() give worker threads their own attachments, aimed the same
 * way.
 */
#include "db/Connection.h"

#include "db/RowCounter.h"

#include "db/Sql.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>

namespace db {

namespace {
// Compared in aimAt() to decide whether the handle gets a port at all.
constexpr int kFirebirdPort = 3050;
// One process-wide value read by hostAndPort() for a server written without a port;
// setDefaultPort() changes it for every later open and probe.
int defaultPort_ = kFirebirdPort;

// A server may be written "host" or "host/port", as Firebird writes it.
std::pair<QString, int> hostAndPort(const QString& server) {
    // Examples: "db1/3051" gives {"db1", 3051}; "db1" gives {"db1", the default port}; "db1/x" has
    // port text that is not a number, so the default port is used.
    const QString trimmed = server.trimmed();
    const int slash = trimmed.indexOf('/');
    if (slash < 0)
        return {trimmed, defaultPort_};
    bool ok = false;
    const int port = trimmed.mid(slash + 1).toInt(&ok);
    return {trimmed.left(slash), ok ? port : defaultPort_};
}

// The server, port, database and login a QIBASE handle opens.
void aimAt(QSqlDatabase& db, const ConnectionParams& params) {
    const QString server = params.server.trimmed();
    const auto [host, port] = hostAndPort(server);
    db.setHostName(host);
    // -1 leaves the handle without a port. An empty server, the embedded engine, never gets one,
    // and neither does a server on 3050; any other port, from "host/port" or from
    // setDefaultPort(), is set explicitly.
    db.setPort(server.isEmpty() || port == kFirebirdPort ? -1 : port);
    db.setDatabaseName(params.database);
    db.setUserName(params.user);
    db.setPassword(params.password);
    // An empty role gives an empty option string, so no role is requested.
    db.setConnectOptions(roleOption(params));
}
} // namespace

void Connection::setDefaultPort(int port) {
    defaultPort_ = port;
}

int Connection::defaultPort() {
    return defaultPort_;
}

QString Connection::loopbackServer() {
    return QStringLiteral("127.0.0.1");
}

Connection::Connection(const QString& name, QObject* parent)
    : QObject(parent)
    , name_(name) {
    // Registered once under name_; handle() looks it up by that name without opening it, and the
    // destructor removes it.
    QSqlDatabase::addDatabase("QIBASE", name_);
}

Connection::~Connection() {
    close();
    // Closed first, so the attachment ends and its listeners hear of it before the registration
    // goes.
    QSqlDatabase::removeDatabase(name_);
}

QString roleOption(const ConnectionParams& params) {
    // Example: role "ADMIN" gives "ISC_DPB_SQL_ROLE_NAME=ADMIN".
    return params.role.isEmpty() ? QString()
                                 : QStringLiteral("ISC_DPB_SQL_ROLE_NAME=") + params.role;
}

void closeAttachment(const QString& name) {
    // An unregistered name returns at once, so closing a name twice does nothing the second time.
    if (!QSqlDatabase::contains(name))
        return;
    QSqlDatabase::database(name, false).close();
    QSqlDatabase::removeDatabase(name);
}

bool openAttachment(const QString& name, const ConnectionParams& params, ConnectionParams* opened,
                    QString* error) {
    // Every field, the password included, must match; any difference closes the attachment and
    // opens it again.
    const bool same = params.server == opened->server && params.database == opened->database &&
                      params.user == opened->user && params.password == opened->password &&
                      params.role == opened->role;
    // isOpen() is checked too, so an attachment that dropped while its params stayed the same is
    // made again.
    if (QSqlDatabase::contains(name) && same && QSqlDatabase::database(name, false).isOpen())
        return true;
    // opened is cleared before the new open, so a failed open leaves nothing that the next call
    // could take for a match.
    closeAttachment(name);
    *opened = {};
    // As the connection itself goes: the same server, on the same port.
    QSqlDatabase db = QSqlDatabase::addDatabase("QIBASE", name);
    aimAt(db, params);
    if (!db.open()) {
        *error = errorText(db.lastError());
        return false;
    }
    *opened = params;
    return true;
}

void Connection::setLogin(const QString& user, const QString& password, const QString& role) {
    params_.user = user;
    params_.password = password;
    params_.role = role;
}

bool Connection::serverAnswers(const QString& server, int timeoutMs) {
    // Host and port are read the same way aimAt() reads them, so the probe reaches the port the
    // open will use.
    const auto [host, port] = hostAndPort(server);
    QTcpSocket probe;
    probe.connectToHost(host, static_cast<quint16>(port));
    // A refused or timed-out connection counts as no answer; abort() drops the socket at once.
    if (!probe.waitForConnected(timeoutMs)) {
        probe.abort();
        return false;
    }
    // The system accepts connections even for a server that is stopped; only the server
    // itself closes the line after op_disconnect, within milliseconds.
    static const char opDisconnect[] = {0, 0, 0, 6};
    // The request is written and flushed; the answer is judged only by what happens to the line
    // afterwards.
    probe.write(opDisconnect, sizeof opDisconnect);
    probe.flush();
    // Any of these counts as an answer: the line already closed, data came within timeoutMs, the
    // line closed while waiting, or the remote end closed it. Only a line that stays open and
    // silent for the whole timeout does not.
    const bool answered = probe.state() != QAbstractSocket::ConnectedState ||
                          probe.waitForReadyRead(timeoutMs) ||
                          probe.state() != QAbstractSocket::ConnectedState ||
                          probe.error() == QAbstractSocket::RemoteHostClosedError;
    probe.abort();
    return answered;
}

bool Connection::openLocal() {
    if (isOpen())
        return true;
    const QString database = params_.database;
    const QFileInfo file(database);
    // The loopback server is probed first; without an answer the embedded path below is taken
    // directly.
    if (serverAnswers(loopbackServer())) {
        // The server runs elsewhere in the file system: it needs the whole path.
        params_.server = loopbackServer();
        // A path is made absolute only when it names an existing file here; other text passes
        // unchanged, since it may be an alias of the server.
        params_.database = file.isFile() ? file.absoluteFilePath() : database;
        if (open())
            return true;
        // The database is put back as given, so the embedded attempt below and the caller see the
        // original text.
        params_.database = database;
        // A file here that the server cannot open (not its own, out of its reach) is
        // still this machine's: it opens in this process, as without a server.
        if (!file.isFile())
            return false;
    }
    // Cleared so that isEmbedded() reports true once the open below succeeds.
    params_.server.clear();
    return open();
}

bool Connection::reconnectIfLost(QString* error) {
    // Only a connection marked lost is reopened; any other returns true at once, whether open or
    // closed.
    if (!lost_)
        return true;
    QSqlDatabase db = handle();
    if (db.isOpen()) {
        // aboutToClose lets the background reader drop its attachment. The transaction flag is
        // simply reset with no rollback sent, and closed() is not emitted, so data sets keep their
        // rows.
        emit aboutToClose();
        inTransaction_ = false;
        db.close();
    }
    // A successful open() clears lost_ and emits opened(), whose listeners attach again.
    if (!open()) {
        if (error)
            *error = lostConnectionMessage();
        return false;
    }
    return true;
}

bool Connection::open() {
    if (isOpen())
        return true;
    lastError_.clear();
    const QString server = params_.server.trimmed();
    // Example: server "db1/3051" is probed on port 3051 first; an empty server skips the probe and
    // opens the embedded engine.
    if (!server.isEmpty() && !serverAnswers(server)) {
        lastError_ = tr("Le serveur %1 ne répond pas").arg(server);
        return false;
    }
    QSqlDatabase db = handle();
    aimAt(db, params_);
    if (!db.open()) {
        lastError_ = errorText(db.lastError());
        return false;
    }
    // lost_ is cleared only once the open succeeds, and opened() follows, so its slots already see
    // isOpen() true.
    lost_ = false;
    emit opened();
    return true;
}

void Connection::close() {
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return;
    // The counting thread's attachment goes first: the engine must not be counting in one
    // thread while this one cancels the event subscriptions and detaches.
    if (auto* counter = findChild<RowCounter*>(QString(), Qt::FindDirectChildrenOnly))
        counter->closeAttachment();
    // Emitted before the rollback and the close, so listeners still find an open handle.
    emit aboutToClose();
    // Work still uncommitted when the connection closes is rolled back.
    if (inTransaction_)
        rollback();
    db.close();
    // A connection closed on purpose is not lost, so reconnectIfLost() will not reopen it.
    lost_ = false;
    // Every active data set on this connection closes itself on this signal.
    emit closed();
}

void Connection::setReadOnlyTables(const QStringList& tables, const QString& refusal) {
    readOnlyTables_.clear();
    // Stored upper-cased; isReadOnlyTable() upper-cases its argument too, so the match ignores
    // case.
    for (const QString& table : tables)
        readOnlyTables_.append(table.toUpper());
    readOnlyRefusal_ = refusal;
}

bool Connection::isReadOnlyTable(const QString& table) const {
    return readOnlyTables_.contains(table.toUpper());
}

bool Connection::isOpen() const {
    return handle().isOpen();
}

QSqlDatabase Connection::handle() const {
    return QSqlDatabase::database(name_, false);
}

bool Connection::beginTransaction() {
    if (inTransaction_)
        return true;
    QSqlDatabase db = handle();
    // The flag takes the driver's result; on failure the reason is kept for lastError().
    inTransaction_ = db.transaction();
    if (!inTransaction_)
        lastError_ = errorText(db.lastError());
    return inTransaction_;
}

bool Connection::transact(const std::function<bool()>& work, QString* error) {
    // Refused before anything begins, so the open shared transaction is left as it is.
    if (inTransaction_) {
        *error = QStringLiteral("Une autre modification est en cours : enregistrez-la d'abord");
        return false;
    }
    if (!beginTransaction()) {
        *error = lastError_;
        return false;
    }
    // When work returns false, error holds whatever work put there; nothing is written to it here,
    // and the transaction is rolled back.
    if (!work()) {
        rollback();
        return false;
    }
    if (!commit()) {
        *error = lastError_;
        // commit() clears the flag only on success, so after a failed commit this rollback still
        // goes to the server.
        rollback();
        return false;
    }
    return true;
}

bool Connection::commit() {
    if (!inTransaction_)
        return true;
    QSqlDatabase db = handle();
    const bool ok = db.commit();
    if (ok)
        inTransaction_ = false;
    else
        lastError_ = errorText(db.lastError());
    return ok;
}

bool Connection::rollback() {
    if (!inTransaction_)
        return true;
    // The flag drops before the call, so even a failed rollback leaves no transaction marked open.
    inTransaction_ = false;
    return handle().rollback();
}

bool Connection::exec(const QString& sql, const QVariantMap& params, QString* error) {
    // A lost connection is reopened first; while the server does not answer, error gets the lost
    // message and nothing runs.
    if (!reconnectIfLost(error))
        return false;
    QSqlQuery query(handle());
    bool lost = false;
    // lost is set by db::exec only when the failure is a connection error; other errors leave the
    // connection as it is.
    if (db::exec(query, sql, params, error, &lost))
        return true;
    if (lost)
        markLost(*error);
    return false;
}

bool Connection::scalar(const QString& sql, const QVariantMap& params, QVariant* value,
                        QString* error) {
    if (!reconnectIfLost(error))
        return false;
    QSqlQuery query(handle());
    bool lost = false;
    if (!db::exec(query, sql, params, error, &lost)) {
        if (lost)
            markLost(*error);
        return false;
    }
    *value = query.next() ? query.value(0) : QVariant();
    return true;
}

void Connection::markLost(const QString& reason) {
    lastError_ = reason;
    // lastError_ takes every reason, but only the first move into the lost state queues a signal.
    if (lost_)
        return;
    lost_ = true;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            // Checked again when the queued call runs: a reconnect in between has cleared lost_,
            // so no stale lost() is emitted.
            if (lost_)
                emit lost(reason);
        },
        Qt::QueuedConnection);
}

} // namespace db
