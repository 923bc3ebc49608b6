#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>

namespace db {

// Where a connection goes. An empty server opens the file through Firebird's embedded
// engine inside this process; otherwise the server answers for the database (a path or an
// alias of that server).
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
};

// One named database connection with the open/closed life that windows and the
// notification listener follow. Owns its QSqlDatabase registration.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString& name, QObject* parent = nullptr);
    ~Connection() override;

    void setServer(const QString& server) { params_.server = server; }
    void setDatabase(const QString& database) { params_.database = database; }
    void setLogin(const QString& user, const QString& password);
    QString server() const { return params_.server; }
    QString database() const { return params_.database; }
    const ConnectionParams& params() const { return params_; }

    // Opens the connection; on failure returns false and leaves the reason in lastError().
    // A server that does not answer on its port fails within seconds, not after Firebird's
    // own connect timeout.
    bool open();
    void close();
    bool isOpen() const;

    QSqlDatabase handle() const;

    // The shared transaction: while it is open every statement on this connection joins it,
    // until the window that opened it commits or rolls it back.
    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }

    // One short statement with named parameters, for the windows' few writes that no table
    // object makes (committed at once outside the shared transaction).
    bool exec(const QString& sql, const QVariantMap& params, QString* error);
    // The first column of the first row; an invalid QVariant when there is no row.
    bool scalar(const QString& sql, const QVariantMap& params, QVariant* value, QString* error);
    QString name() const { return name_; }
    QString lastError() const { return lastError_; }

    // Marks the connection lost (a statement failed with a connection error). The close
    // happens from the event loop, never in the middle of the read that failed (a grid may
    // be painting); lost() tells the application, closed() the data sets and the listener.
    void markLost(const QString& reason);

    static bool serverAnswers(const QString& server, int timeoutMs = 3000);

signals:
    void opened();
    void aboutToClose();
    void closed();
    void lost(const QString& reason);

private:
    QString name_;
    ConnectionParams params_;
    QString lastError_;
    bool inTransaction_ = false;
};

} // namespace db
