#include "db/ShutdownSignals.h"

#include <QSocketNotifier>

#include <ibase.h>

#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace db {

namespace {

// Written from a signal handler: only async-signal-safe calls touch it.
int wakeUp[2] = {-1, -1};

void notify() {
    if (wakeUp[0] < 0)
        return;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeUp[0], &byte, 1);
}

// A session ending gives the program this long to store and detach; a hung server must not
// keep it from ending. alarm() is safe in a signal handler, and its signal ends the process
// whatever the event loop is waiting for.
constexpr unsigned kGraceSeconds = 10;

void onSignal(int) {
    notify();
    // A second signal does not push the end further away.
    const unsigned left = ::alarm(0);
    ::alarm(left != 0 ? left : kGraceSeconds);
}

// The client library asks before it shuts its engine down on a signal: the answer is no, and
// the program is told instead.
int confirmShutdown(const int reason, const int, void*) {
    if (reason != fb_shutrsn_signal)
        return 0;
    notify();
    return 1;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent)
    : QObject(parent) {
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, wakeUp) != 0)
        return;
    for (int fd : wakeUp)
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    for (int fd : wakeUp)
        ::fcntl(fd, F_SETFL, O_NONBLOCK);
    notifier_ = new QSocketNotifier(wakeUp[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::readSignal);

    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);

    ISC_STATUS_ARRAY status = {};
    fb_shutdown_callback(status, confirmShutdown, fb_shut_confirmation, nullptr);
}

ShutdownSignals::~ShutdownSignals() {
    // Ended in time: the deadline goes with the watch.
    if (requested_)
        ::alarm(0);
    if (notifier_) {
        struct sigaction action = {};
        action.sa_handler = SIG_DFL;
        ::sigaction(SIGTERM, &action, nullptr);
        ::sigaction(SIGINT, &action, nullptr);
    }
    for (int& fd : wakeUp) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void ShutdownSignals::readSignal() {
    char bytes[16];
    while (::read(wakeUp[1], bytes, sizeof bytes) > 0) {
    }
    if (requested_)
        return;
    requested_ = true;
    emit requested();
}

} // namespace db
