#pragma once

#include "db/Connection.h"
#include "db/Statement.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariantList>

#include <atomic>
#include <functional>
#include <memory>

class QSqlDatabase;
class QThread;

namespace db {

class ReadWorker;

// Reads what a window keeps in view (a count, a name) off the window's path: on an
// attachment of its own, in a thread of its own, so that a slow or hung server never holds
// the keyboard. A window asks again only once its last read has answered: a hung server then
// costs one pending read, not one per tick.
class BackgroundReader : public QObject {
    Q_OBJECT
public:
    // The reader of a connection, made on first use and owned by it.
    static BackgroundReader* of(Connection* connection);
    ~BackgroundReader() override;

    // Runs the statements in order for `requester`; each gives the values of its first row
    // (empty when it has none). Returns the ticket, or 0 when the requester's previous read
    // has not answered yet (nothing is asked).
    quint64 read(const void* requester, const QList<Statement>& statements);
    // Runs `work` on the reader's attachment for `requester`, in the reader's thread; it
    // answers with empty rows and work's error. What work reads is the requester's to take
    // once answered. Returns the ticket, or 0 as read() does.
    using Work = std::function<bool(const QSqlDatabase& handle, QString* error)>;
    quint64 run(const void* requester, Work work);
    // The requester is gone: its answer is dropped.
    void forget(const void* requester);

signals:
    // error is empty on success; rows then hold one entry per statement.
    void answered(quint64 ticket, const QList<QVariantList>& rows, const QString& error);

private:
    explicit BackgroundReader(Connection* connection);
    using Task = std::function<bool(ReadWorker* worker, const ConnectionParams& login,
                                    QList<QVariantList>* rows, QString* error)>;
    quint64 post(const void* requester, Task task);
    void finish(const void* requester, quint64 ticket, const QList<QVariantList>& rows,
                const QString& error);

    Connection* connection_;
    QThread* thread_;
    ReadWorker* worker_;
    QMutex mutex_;
    QHash<const void*, quint64> pending_;
    quint64 nextTicket_ = 1;
    // False once this object is gone: a read that answers after a hung server let it go
    // finds nobody to tell.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
};

} // namespace db
