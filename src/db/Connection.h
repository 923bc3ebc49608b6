#pragma once

#include <QObject>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace db {

// Where a connection goes. An empty server opens the file through Firebird's embedded
// engine inside this process; otherwise the server answers for the database (a path or an
// alias of that server).
struct ConnectionParams {
    QString server;
    QString database;
    QString user;
    QString password;
    // The SQL role the session takes; none when empty.
    QString role;
};

// The connect options that put a session into params.role.
QString roleOption(const ConnectionParams& params);

// A worker thread's own attachment, registered under `name` in the calling thread: kept
// while `params` stay those it was opened with (`opened`), made again otherwise.
bool openAttachment(const QString& name, const ConnectionParams& params, ConnectionParams* opened,
                    QString* error);
void closeAttachment(const QString& name);

// One named database connection with the open/closed life that windows and the
// notification listener follow. Owns its QSqlDatabase registration.
class Connection : public QObject {
    Q_OBJECT
public:
    explicit Connection(const QString& name, QObject* parent = nullptr);
    ~Connection() override;

    void setServer(const QString& server) { params_.server = server; }
    void setDatabase(const QString& database) { params_.database = database; }
    void setLogin(const QString& user, const QString& password, const QString& role = {});
    QString server() const { return params_.server; }
    QString database() const { return params_.database; }
    const ConnectionParams& params() const { return params_; }

    // Opens the connection; on failure returns false and leaves the reason in lastError().
    // A server that does not answer on its port fails within seconds, not after Firebird's
    // own connect timeout.
    bool open();
    void close();
    bool isOpen() const;

    // Opens a database of this machine (a file path or a server alias) through the server on
    // 127.0.0.1 when one answers and opens it, so that the other workstations and the backup
    // can open it too; through the embedded engine, inside this process, only when no server
    // answers or the server cannot open a file that is here. server() then says which way it
    // went: "127.0.0.1" or empty.
    bool openLocal();
    // Opened with the embedded engine.
    bool isEmbedded() const { return isOpen() && params_.server.trimmed().isEmpty(); }

    // A lost connection stays lost until the next operation: the data sets keep their rows
    // and what is being typed, and this opens the connection again when the server answers.
    // False, with the reason, while it does not.
    bool reconnectIfLost(QString* error = nullptr);
    bool isLost() const { return lost_; }

    QSqlDatabase handle() const;

    // The shared transaction: while it is open every statement on this connection joins it,
    // until the window that opened it commits or rolls it back.
    bool beginTransaction();
    bool commit();
    bool rollback();
    bool inTransaction() const { return inTransaction_; }
    // work in a transaction of its own, committed when it returns true and rolled back
    // otherwise; refused while the shared transaction is open, whose fate it would share.
    bool transact(const std::function<bool()>& work, QString* error);

    // One short statement with named parameters, for the windows' few writes that no table
    // object makes (committed at once outside the shared transaction).
    bool exec(const QString& sql, const QVariantMap& params, QString* error);
    // The first column of the first row; an invalid QVariant when there is no row.
    bool scalar(const QString& sql, const QVariantMap& params, QVariant* value, QString* error);
    QString name() const { return name_; }
    QString lastError() const { return lastError_; }

    // Tables this session may read but not change, and the refusal that says why: every data
    // set on one of them refuses to insert, change or delete. The logged-in user's rights
    // set them; closing the connection does not clear them.
    void setReadOnlyTables(const QStringList& tables, const QString& refusal);
    bool isReadOnlyTable(const QString& table) const;
    QString readOnlyRefusal() const { return readOnlyRefusal_; }

    // Marks the connection lost (a statement failed with a connection error, or the server
    // stopped answering). Nothing is closed: the failing operation reports it, and the next
    // one reconnects. lost() comes once per loss, from the event loop.
    void markLost(const QString& reason);

    // Whether a Firebird server answers there: it accepts the connection and replies to a
    // disconnect request. A hung server, whose system still accepts connections, does not.
    static bool serverAnswers(const QString& server, int timeoutMs = 2000);
    // The server of this machine, as openLocal() tries it.
    static QString loopbackServer();
    // The port that a server named without one ("host", not "host/port") listens on:
    // Firebird's 3050 unless set otherwise (a practice, a test's own server).
    static void setDefaultPort(int port);
    static int defaultPort();

    // Asks every data set on this connection to store the record being typed or changed,
    // without a question: the program is ending and nobody is there to answer.
    void storeEditing() { emit storingEditing(); }

signals:
    void storingEditing();
    void opened();
    void aboutToClose();
    void closed();
    void lost(const QString& reason);

private:
    QString name_;
    ConnectionParams params_;
    QString lastError_;
    bool inTransaction_ = false;
    bool lost_ = false;
    QStringList readOnlyTables_;
    QString readOnlyRefusal_;
};

} // namespace db
