#include "db/Connection.h"

#include "db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>

namespace db {

namespace {
constexpr int kFirebirdPort = 3050;

// A server may be written "host" or "host/port", as Firebird writes it.
std::pair<QString, int> hostAndPort(const QString& server) {
    const QString trimmed = server.trimmed();
    const int slash = trimmed.indexOf('/');
    if (slash < 0)
        return {trimmed, kFirebirdPort};
    bool ok = false;
    const int port = trimmed.mid(slash + 1).toInt(&ok);
    return {trimmed.left(slash), ok ? port : kFirebirdPort};
}
} // namespace

Connection::Connection(const QString& name, QObject* parent)
    : QObject(parent)
    , name_(name) {
    QSqlDatabase::addDatabase("QIBASE", name_);
}

Connection::~Connection() {
    close();
    QSqlDatabase::removeDatabase(name_);
}

void Connection::setLogin(const QString& user, const QString& password) {
    params_.user = user;
    params_.password = password;
}

bool Connection::serverAnswers(const QString& server, int timeoutMs) {
    const auto [host, port] = hostAndPort(server);
    QTcpSocket probe;
    probe.connectToHost(host, static_cast<quint16>(port));
    const bool answered = probe.waitForConnected(timeoutMs);
    probe.abort();
    return answered;
}

bool Connection::open() {
    if (isOpen())
        return true;
    lastError_.clear();
    const QString server = params_.server.trimmed();
    if (!server.isEmpty() && !serverAnswers(server)) {
        lastError_ = tr("Le serveur %1 ne répond pas").arg(server);
        return false;
    }
    QSqlDatabase db = handle();
    const auto [host, port] = hostAndPort(server);
    db.setHostName(host);
    db.setPort(server.isEmpty() || port == kFirebirdPort ? -1 : port);
    db.setDatabaseName(params_.database);
    db.setUserName(params_.user);
    db.setPassword(params_.password);
    if (!db.open()) {
        lastError_ = errorText(db.lastError());
        return false;
    }
    emit opened();
    return true;
}

void Connection::close() {
    QSqlDatabase db = handle();
    if (!db.isOpen())
        return;
    emit aboutToClose();
    // Work still uncommitted when the connection closes is rolled back.
    if (inTransaction_)
        rollback();
    db.close();
    emit closed();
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
    inTransaction_ = db.transaction();
    if (!inTransaction_)
        lastError_ = errorText(db.lastError());
    return inTransaction_;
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
    inTransaction_ = false;
    return handle().rollback();
}

bool Connection::exec(const QString& sql, const QVariantMap& params, QString* error) {
    QSqlQuery query(handle());
    if (db::exec(query, sql, params, error))
        return true;
    if (isConnectionLost(query.lastError()))
        markLost(*error);
    return false;
}

bool Connection::scalar(const QString& sql, const QVariantMap& params, QVariant* value,
                        QString* error) {
    QSqlQuery query(handle());
    if (!db::exec(query, sql, params, error)) {
        if (isConnectionLost(query.lastError()))
            markLost(*error);
        return false;
    }
    *value = query.next() ? query.value(0) : QVariant();
    return true;
}

void Connection::markLost(const QString& reason) {
    lastError_ = reason;
    QMetaObject::invokeMethod(
        this,
        [this, reason] {
            if (!isOpen())
                return;
            close();
            emit lost(reason);
        },
        Qt::QueuedConnection);
}

} // namespace db
