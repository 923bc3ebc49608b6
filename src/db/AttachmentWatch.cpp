#include "db/AttachmentWatch.h"

#include "db/BackgroundReader.h"
#include "db/Connection.h"
#include "db/Sql.h"

#include <QTimer>

#include <algorithm>

namespace db {

namespace {
// Tried again at most this rarely while the server stays away.
constexpr int kLongestMs = 30000;
} // namespace

AttachmentWatch::AttachmentWatch(Connection* connection, QObject* parent)
    : QObject(parent)
    , connection_(connection)
    , timer_(new QTimer(this)) {
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &AttachmentWatch::look);
    connect(connection_, &Connection::opened, this, &AttachmentWatch::started);
    connect(BackgroundReader::of(connection_), &BackgroundReader::answered, this,
            &AttachmentWatch::answered);
    if (connection_->isOpen())
        started();
}

void AttachmentWatch::setInterval(int intervalMs) {
    intervalMs_ = intervalMs;
    if (timer_->isActive())
        timer_->start(intervalMs_);
}

// Which attachment is ours, read as it opens.
void AttachmentWatch::started() {
    attachment_.clear();
    if (connection_->isEmbedded())
        return;
    QString error;
    if (!connection_->scalar("SELECT CURRENT_CONNECTION FROM RDB$DATABASE", {}, &attachment_,
                             &error))
        attachment_.clear();
    timer_->start(intervalMs_);
}

void AttachmentWatch::look() {
    if (attachment_.isNull() || !connection_->isOpen())
        return;
    const quint64 ticket =
        BackgroundReader::of(connection_)
            ->read(this, {{"SELECT COUNT(*) FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID = :id",
                           {{"id", attachment_}}}});
    if (ticket != 0)
        ticket_ = ticket;
    // A look that has not answered holds no timer: the answer starts the next one.
}

void AttachmentWatch::answered(quint64 ticket, const QList<QVariantList>& rows,
                               const QString& error) {
    if (ticket != ticket_)
        return;
    if (!error.isEmpty()) {
        away();
        return;
    }
    setCut(false);
    const bool gone = rows.value(0).value(0).toInt() == 0;
    if (!gone) {
        timer_->start(intervalMs_);
        return;
    }
    connection_->markLost(lostConnectionMessage());
    if (!connection_->reconnectIfLost()) {
        away();
        return;
    }
    // Opened again: started() has read the new attachment and runs the timer.
    emit reattached();
}

// The server is away: looked at again less and less often.
void AttachmentWatch::away() {
    setCut(true);
    timer_->start(std::min(kLongestMs, std::max(intervalMs_, timer_->interval()) * 2));
}

void AttachmentWatch::setCut(bool cut) {
    if (cut == cut_)
        return;
    cut_ = cut;
    emit cutChanged(cut);
}

} // namespace db
