#include "db/NotificationListener.h"

#include <QSqlDriver>

namespace db {

NotificationListener::NotificationListener(Connection* connection, const QStringList& names,
                                           QObject* parent)
    : QObject(parent)
    , connection_(connection)
    , names_(names) {
    connect(connection_, &Connection::opened, this, &NotificationListener::subscribe);
    connect(connection_, &Connection::aboutToClose, this, &NotificationListener::unsubscribe);
    if (connection_->isOpen())
        subscribe();
}

void NotificationListener::subscribe() {
    QSqlDriver* driver = connection_->handle().driver();
    if (!driver || listening_)
        return;
    listening_ = true;
    // Cancelling a subscription of the embedded engine while it delivers an event crashes
    // inside the client library (seen at detach, in isc_cancel_events); and there, no other
    // workstation can write.
    if (connection_->isEmbedded())
        return;
    subscribed_ = true;
    for (const QString& name : names_)
        driver->subscribeToNotification(name);
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString& name, QSqlDriver::NotificationSource, const QVariant&) {
                emit event(name, 1);
            });
}

void NotificationListener::unsubscribe() {
    if (!listening_)
        return;
    listening_ = false;
    if (!subscribed_)
        return;
    subscribed_ = false;
    QSqlDriver* driver = connection_->handle().driver();
    if (!driver)
        return;
    disconnect(driver, &QSqlDriver::notification, this, nullptr);
    for (const QString& name : driver->subscribedToNotifications())
        driver->unsubscribeFromNotification(name);
}

} // namespace db
