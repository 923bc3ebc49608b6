#pragma once

#include <QObject>
#include <QVariant>

class QTimer;

namespace db {

class Connection;

// Keeps a served connection alive while nobody uses it. A server restart ends the attachment
// without a word to an idle workstation: its events stop, its lists go stale. Every few
// seconds this asks, off the window's path, whether the attachment still exists; when it is
// gone it attaches again (events subscribe again as the connection opens) and says so, so
// that what is shown is read again. While the server does not answer, it tries less and less
// often, and says that too. The embedded engine needs none of it.
class AttachmentWatch : public QObject {
    Q_OBJECT
public:
    explicit AttachmentWatch(Connection* connection, QObject* parent = nullptr);

    // The first look comes after intervalMs; tests shorten it.
    void setInterval(int intervalMs);
    bool isCut() const { return cut_; }

signals:
    // The server stopped answering (true) or answers again (false).
    void cutChanged(bool cut);
    // Attached again after the attachment had gone: whatever is shown is stale.
    void reattached();

private:
    void started();
    void look();
    void answered(quint64 ticket, const QList<QVariantList>& rows, const QString& error);
    void away();
    void setCut(bool cut);

    Connection* connection_;
    QTimer* timer_;
    int intervalMs_ = 3000;
    QVariant attachment_;
    quint64 ticket_ = 0;
    bool cut_ = false;
};

} // namespace db
