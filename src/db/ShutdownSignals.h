#pragma once

#include <QObject>

class QSocketNotifier;

namespace db {

// SIGTERM (a session closing, a system shutdown) and SIGINT, delivered as a Qt signal on the
// thread that created this object. The Firebird client library catches both itself, to shut
// its engine down under the application's feet; that is refused here, so that the program
// can store what is being typed and detach before it ends. One per process.
class ShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit ShutdownSignals(QObject* parent = nullptr);
    ~ShutdownSignals() override;

signals:
    // Once, however many signals arrive.
    void requested();

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
    bool requested_ = false;
};

} // namespace db
