/*
 * Cuts statements that run too long on Firebird connections, using one process-wide watcher
 * thread. A StatementWatch arms an entry holding the connection's handle and a deadline, and
 * disarms it when destroyed. The thread sleeps until the earliest deadline. When an entry's
 * deadline passes it first asks the server to cancel, then gives a second deadline, and if that
 * one passes too it drops the connection. Watches on one thread nest through a thread-local id:
 * only the outermost one arms and disarms, and inner ones read its outcome.
 */
#include "db/StatementWatch.h"

#include <QSqlDriver>
#include <QVariant>

#include <ibase.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace db {

namespace {

using Clock = std::chrono::steady_clock;

// Defaults in milliseconds, read again for each use: a stuck statement is cancelled after 4 s, and
// one still stuck is aborted 3 s after that, so about 7 s after it started.
std::atomic<int> cancelAfter{4000};
std::atomic<int> abortAfter{3000};

// Finished means not cancelled yet; it moves to Cancelled, then to Aborted, and never back.
struct Entry {
    isc_db_handle handle = 0;
    Clock::time_point deadline;
    StatementWatch::Outcome outcome = StatementWatch::Outcome::Finished;
};

// One thread for the whole process; it sleeps until the earliest deadline of the statements
// running. The lock is held while it cancels, so that a statement's connection cannot be
// closed under it: the statement's own thread is still inside the call.
class Watcher {
public:
    static Watcher& instance() {
        // Deliberately never deleted, so the detached thread, which uses this object, never
        // outlives it.
        static Watcher* watcher = new Watcher; // lives until the process ends
        return *watcher;
    }

    // The cancel deadline is taken from cancelAfter at the moment of arming. The notify wakes the
    // thread so it recomputes its sleep, because this entry may be due before every other.
    int arm(isc_db_handle handle) {
        std::lock_guard lock(mutex_);
        const int id = ++lastId_;
        entries_[id] = Entry{handle, Clock::now() + std::chrono::milliseconds(cancelAfter.load()),
                             StatementWatch::Outcome::Finished};
        wake_.notify_one();
        return id;
    }

    // Returns what the watcher did to the statement and forgets the entry. An unknown id counts as
    // Finished. Because the thread cancels while holding the same mutex, this waits for a cancel
    // in progress to return.
    StatementWatch::Outcome disarm(int id) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        if (it == entries_.end())
            return StatementWatch::Outcome::Finished;
        const auto outcome = it->second.outcome;
        entries_.erase(it);
        return outcome;
    }

    StatementWatch::Outcome outcome(int id) {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(id);
        return it == entries_.end() ? StatementWatch::Outcome::Finished : it->second.outcome;
    }

private:
    Watcher() {
        std::thread([this] { run(); }).detach();
    }

    // The loop tolerates spurious or early wakeups: after any wake, only entries whose deadline
    // has passed are acted on. Aborted entries are skipped both when finding the next deadline and
    // when acting, so each entry is cancelled at most once and aborted at most once. They stay
    // until disarm removes them.
    void run() {
        std::unique_lock lock(mutex_);
        for (;;) {
            Clock::time_point next = Clock::time_point::max();
            for (const auto& [id, entry] : entries_)
                if (entry.outcome != StatementWatch::Outcome::Aborted)
                    next = std::min(next, entry.deadline);
            if (next == Clock::time_point::max())
                wake_.wait(lock);
            else
                wake_.wait_until(lock, next);
            const auto now = Clock::now();
            for (auto& [id, entry] : entries_) {
                if (entry.outcome == StatementWatch::Outcome::Aborted || entry.deadline > now)
                    continue;
                ISC_STATUS_ARRAY status{};
                if (entry.outcome == StatementWatch::Outcome::Finished) {
                    fb_cancel_operation(status, &entry.handle, fb_cancel_raise);
                    entry.outcome = StatementWatch::Outcome::Cancelled;
                    // abortAfter is read here, at cancel time, so a new limit also applies to
                    // entries that are already armed but not yet cancelled.
                    entry.deadline = now + std::chrono::milliseconds(abortAfter.load());
                } else {
                    // The server did not even answer the cancel: close our end of the
                    // connection, which ends the wait for its reply.
                    fb_cancel_operation(status, &entry.handle, fb_cancel_abort);
                    entry.outcome = StatementWatch::Outcome::Aborted;
                }
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<int, Entry> entries_;
    int lastId_ = 0;
};

// Id of the outermost watch armed on this thread, 0 when none. Inner watches copy it instead of
// arming their own entry.
thread_local int activeWatch = 0;

// Returns 0 unless the driver is Qt's Interbase driver and its handle holds an isc_db_handle. A 0
// handle means the statement goes unwatched.
isc_db_handle handleOf(const QSqlDriver* driver) {
    if (!driver)
        return 0;
    const QVariant handle = driver->handle();
    if (driver->dbmsType() != QSqlDriver::Interbase ||
        handle.metaType() != QMetaType::fromType<isc_db_handle>())
        return 0;
    return *static_cast<const isc_db_handle*>(handle.constData());
}

} // namespace

// Three cases. A watch nested in another shares its id and does not own it. When there is no
// usable handle, id_ stays 0 and outcome() always reports Finished. Otherwise an entry is armed
// and this watch becomes the thread's active one.
StatementWatch::StatementWatch(const QSqlDriver* driver) {
    if (activeWatch) {
        id_ = activeWatch;
        return;
    }
    const isc_db_handle handle = handleOf(driver);
    if (!handle)
        return;
    id_ = Watcher::instance().arm(handle);
    owner_ = true;
    activeWatch = id_;
}

// Only the owner removes the entry and clears the thread's active id. Once that is done, an inner
// watch still alive would report Finished.
StatementWatch::~StatementWatch() {
    if (!owner_)
        return;
    Watcher::instance().disarm(id_);
    activeWatch = 0;
}

StatementWatch::Outcome StatementWatch::outcome() const {
    return id_ ? Watcher::instance().outcome(id_) : Outcome::Finished;
}

// Not checked against each other or against zero. A cancel limit of 0 makes a statement due as
// soon as it is armed.
void StatementWatch::setLimits(int cancelAfterMs, int abortAfterMs) {
    cancelAfter = cancelAfterMs;
    abortAfter = abortAfterMs;
}

int StatementWatch::cancelAfterMs() {
    return cancelAfter;
}

int StatementWatch::abortAfterMs() {
    return abortAfter;
}

} // namespace db
