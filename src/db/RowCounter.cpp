#include "db/RowCounter.h"

#include "db/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

namespace db {

// Lives in the counter's thread: the attachment it opens belongs to that thread alone.
class CountWorker : public QObject {
public:
    explicit CountWorker(RowCounter* counter)
        : counter_(counter)
        , name_("count-" + QUuid::createUuid().toString(QUuid::WithoutBraces)) {}

    ~CountWorker() override { close(); }

    void count(const void* requester, quint64 ticket, const ConnectionParams& params,
               const QString& statement, const QVariantMap& values) {
        // Overtaken while it waited: a fast typist's earlier searches are never counted.
        if (!counter_->isLatest(requester, ticket))
            return;
        QString error;
        if (!open(params, &error)) {
            emit counter_->failed(ticket, error);
            return;
        }
        QSqlQuery query(QSqlDatabase::database(name_, false));
        if (!exec(query, statement, values, &error)) {
            // A dropped attachment is made again at the next request.
            close();
            emit counter_->failed(ticket, error);
            return;
        }
        const int count = query.next() ? query.value(0).toInt() : 0;
        emit counter_->counted(ticket, count);
    }

    void close() {
        closeAttachment(name_);
        params_ = {};
    }

private:
    bool open(const ConnectionParams& params, QString* error) {
        return openAttachment(name_, params, &params_, error);
    }

    RowCounter* counter_;
    QString name_;
    ConnectionParams params_;
};

RowCounter* RowCounter::of(Connection* connection) {
    if (auto* counter = connection->findChild<RowCounter*>(QString(), Qt::FindDirectChildrenOnly))
        return counter;
    return new RowCounter(connection);
}

RowCounter::RowCounter(Connection* connection)
    : QObject(connection)
    , connection_(connection)
    , thread_(new QThread)
    , worker_(new CountWorker(this)) {
    worker_->moveToThread(thread_);
    thread_->start();
    // The counter's attachment goes with the connection it counts for.
    connect(connection, &Connection::aboutToClose, this, &RowCounter::closeAttachment);
}

RowCounter::~RowCounter() {
    {
        QMutexLocker lock(&mutex_);
        latest_.clear();
    }
    closeAttachment();
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { delete worker; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
    delete thread_;
}

quint64 RowCounter::request(const void* requester, const QString& count,
                            const QVariantMap& params) {
    quint64 ticket = 0;
    {
        QMutexLocker lock(&mutex_);
        ticket = nextTicket_++;
        latest_[requester] = ticket;
    }
    QMetaObject::invokeMethod(
        worker_,
        [worker = worker_, requester, ticket, login = connection_->params(), count, params] {
            worker->count(requester, ticket, login, count, params);
        },
        Qt::QueuedConnection);
    return ticket;
}

void RowCounter::forget(const void* requester) {
    QMutexLocker lock(&mutex_);
    latest_.remove(requester);
}

bool RowCounter::isLatest(const void* requester, quint64 ticket) const {
    QMutexLocker lock(&mutex_);
    return latest_.value(requester) == ticket;
}

void RowCounter::closeAttachment() {
    {
        QMutexLocker lock(&mutex_);
        latest_.clear();
    }
    // Waits for a count already running: the attachment must not outlive the database's
    // connection (a closed embedded file would stay held).
    QMetaObject::invokeMethod(
        worker_, [worker = worker_] { worker->close(); }, Qt::BlockingQueuedConnection);
}

} // namespace db
