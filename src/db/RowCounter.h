#pragma once

#include "db/Connection.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QVariantMap>

class QThread;

namespace db {

class CountWorker;

// Counts rows off the window's path: on an attachment of its own, in a thread of its own,
// so that a first screen never waits for the count of a large table. Each requester (a data
// set) has one count that matters, its latest: a request that is overtaken before it starts
// is never run, and the result of one overtaken while running is dropped.
class RowCounter : public QObject {
    Q_OBJECT
public:
    // The counter of a connection, made on first use and owned by it.
    static RowCounter* of(Connection* connection);
    ~RowCounter() override;

    // Runs `count`, a statement of one row and one value, for `requester`; returns its ticket.
    quint64 request(const void* requester, const QString& count, const QVariantMap& params);
    // The requester no longer waits for anything.
    void forget(const void* requester);

    // Ends the counting attachment, waiting for a count already running; the next request
    // attaches again.
    void closeAttachment();

    // Whether this ticket is still the latest of its requester.
    bool isLatest(const void* requester, quint64 ticket) const;

signals:
    void counted(quint64 ticket, int count);
    void failed(quint64 ticket, const QString& error);

private:
    explicit RowCounter(Connection* connection);

    Connection* connection_;
    QThread* thread_;
    CountWorker* worker_;
    mutable QMutex mutex_;
    QHash<const void*, quint64> latest_;
    quint64 nextTicket_ = 1;
};

} // namespace db
