#pragma once

#include "db/Connection.h"

#include <QObject>
#include <QStringList>

namespace db {

// Listens on a connection for named database events. It registers its names, in order,
// each time the connection opens and stops when it closes. Several posts of one event can
// arrive as one notification; the count is then 1.
class NotificationListener : public QObject {
    Q_OBJECT
public:
    NotificationListener(Connection* connection, const QStringList& names,
                         QObject* parent = nullptr);

    QStringList names() const { return names_; }
    // Open for every other workstation's changes. On the embedded engine no other process can
    // open the file, so there is nobody to hear and nothing is subscribed.
    bool isListening() const { return listening_; }

signals:
    void event(const QString& name, int count);

private:
    void subscribe();
    void unsubscribe();

    Connection* connection_;
    QStringList names_;
    bool listening_ = false;
    bool subscribed_ = false;
};

} // namespace db
