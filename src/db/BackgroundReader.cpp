/*
 * Runs a connection's small reads on a second thread, through an attachment that thread alone
 * opens. read() and run() each wrap their request in a Task and hand it to post(). post() records
 * one pending ticket per requester under the mutex, then queues the task into the worker's thread
 * with a copy of the connection's parameters taken at that moment. The worker opens or reuses its
 * attachment, runs the task and queues finish() back to the reader's thread. finish() drops an
 * answer whose ticket is no longer the requester's pending one and emits answered() for the rest.
 * The shared alive flag keeps a late answer from reaching a reader that is gone.
 */
#include "db/BackgroundReader.h"

#include "db/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QUuid>

namespace db {

namespace {
// How long the destructor waits for the worker thread to stop before it leaves the thread running
// and returns.
constexpr int kEndingWaitMs = 2000;
} // namespace

// Lives in the reader's thread: the attachment it opens belongs to that thread alone.
class ReadWorker : public QObject {
public:
    ReadWorker()
        : name_("read-" + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}
    ~ReadWorker() override { close(); }

    // Each statement adds exactly one entry to rows, empty when it gave no row, so rows[i] answers
    // statements[i]. The first statement that fails stops the loop with its error in failure, and
    // run() then closes the attachment.
    bool read(const ConnectionParams& params, const QList<Statement>& statements,
              QList<QVariantList>* rows, QString* error) {
        return run(
            params,
            [&](const QSqlDatabase& handle, QString* failure) {
                for (const Statement& statement : statements) {
                    QSqlQuery query(handle);
                    if (!exec(query, statement.sql, statement.params, failure))
                        return false;
                    QVariantList values;
                    if (query.next())
                        for (int column = 0; column < query.record().count(); ++column)
                            values << query.value(column);
                    rows->append(values);
                }
                return true;
            },
            error);
    }

    // openAttachment keeps the open attachment while params equal those it was opened with, so
    // reads in a row share one attachment; a changed login or server makes it again.
    bool run(const ConnectionParams& params, const BackgroundReader::Work& work, QString* error) {
        if (!openAttachment(name_, params, &params_, error))
            return false;
        if (work(QSqlDatabase::database(name_, false), error))
            return true;
        // A dropped attachment is made again at the next read.
        close();
        return false;
    }

    void close() {
        closeAttachment(name_);
        params_ = {};
    }

private:
    QString name_;
    ConnectionParams params_;
};

// Only a direct child counts, so a connection has one reader; a new reader is made with the
// connection as its parent, which deletes it.
BackgroundReader* BackgroundReader::of(Connection* connection) {
    if (auto* reader =
            connection->findChild<BackgroundReader*>(QString(), Qt::FindDirectChildrenOnly))
        return reader;
    return new BackgroundReader(connection);
}

BackgroundReader::BackgroundReader(Connection* connection)
    : QObject(connection)
    , connection_(connection)
    , thread_(new QThread)
    , worker_(new ReadWorker) {
    // Moved before the thread starts, so every call queued to the worker runs in that thread.
    worker_->moveToThread(thread_);
    thread_->start();
    // The attachment goes with the connection, once a read that runs has answered: closing
    // must not wait for a hung server.
    connect(connection, &Connection::aboutToClose, this, [this] {
        // Queued into the worker's thread: the close waits behind a read that is running instead
        // of blocking the thread that closes the connection.
        QMetaObject::invokeMethod(worker_, [worker = worker_] { worker->close(); });
    });
}

BackgroundReader::~BackgroundReader() {
    {
        QMutexLocker lock(&mutex_);
        pending_.clear();
    }
    *alive_ = false;
    // The worker is deleted in its own thread, after whatever was queued before it, and its
    // destructor closes the attachment there.
    QMetaObject::invokeMethod(worker_, [worker = worker_] { delete worker; });
    thread_->quit();
    // A read held by a hung server would hold the program's end: it is let go instead, and
    // the process ends around it.
    if (thread_->wait(kEndingWaitMs))
        delete thread_;
}

quint64 BackgroundReader::read(const void* requester, const QList<Statement>& statements) {
    return post(requester, [statements](ReadWorker* worker, const ConnectionParams& login,
                                        QList<QVariantList>* rows, QString* error) {
        return worker->read(login, statements, rows, error);
    });
}

quint64 BackgroundReader::run(const void* requester, Work work) {
    return post(requester,
                [work = std::move(work)](ReadWorker* worker, const ConnectionParams& login,
                                         QList<QVariantList>*, QString* error) {
                    return worker->run(login, work, error);
                });
}

quint64 BackgroundReader::post(const void* requester, Task task) {
    quint64 ticket = 0;
    {
        QMutexLocker lock(&mutex_);
        // A requester whose read has not answered gets 0 and nothing is queued. Tickets start at
        // 1, so 0 never names a read. Example: a window gets ticket 5, asks again before the
        // answer and gets 0; once finish() removes its entry, the next request gets 6.
        if (pending_.value(requester) != 0)
            return 0;
        ticket = nextTicket_++;
        pending_[requester] = ticket;
    }
    // The login is copied here, in the caller's thread, so the worker never touches connection_.
    // alive is captured by shared pointer, so the flag outlives this object.
    QMetaObject::invokeMethod(
        worker_,
        [this, alive = alive_, worker = worker_, requester, ticket, login = connection_->params(),
         task = std::move(task)] {
            QList<QVariantList> rows;
            QString error;
            // On failure the rows are dropped, so an answer carries either rows or an error.
            if (!task(worker, login, &rows, &error))
                rows.clear();
            // Checked in the worker's thread once the task returns: a reader destroyed meanwhile
            // gets no call queued to it.
            if (*alive)
                QMetaObject::invokeMethod(this, [this, requester, ticket, rows, error] {
                    finish(requester, ticket, rows, error);
                });
        },
        Qt::QueuedConnection);
    return ticket;
}

// With the entry gone the requester may post again at once, and finish() drops the earlier answer
// because its ticket no longer matches.
void BackgroundReader::forget(const void* requester) {
    QMutexLocker lock(&mutex_);
    pending_.remove(requester);
}

void BackgroundReader::finish(const void* requester, quint64 ticket,
                              const QList<QVariantList>& rows, const QString& error) {
    {
        QMutexLocker lock(&mutex_);
        // value() gives 0 for a requester with no entry, and 0 matches no ticket ever issued.
        if (pending_.value(requester) != ticket)
            return; // forgotten meanwhile
        pending_.remove(requester);
    }
    emit answered(ticket, rows, error);
}

} // namespace db
