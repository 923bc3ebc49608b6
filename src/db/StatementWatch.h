#pragma once

class QSqlDriver;

namespace db {

// Keeps a statement from holding the window for long. Firebird 3's client has no statement
// time-out and Qt's driver starts every transaction waiting for locks without limit, so a
// watch thread steps in: a statement still running after cancelAfterMs is cancelled through
// the server (it waits on another workstation's lock, or the server is slow); one that not
// even the cancel brings back within abortAfterMs more has a hung or vanished server, and
// this end of the connection is dropped.
//
// Armed for the lifetime of the object. Watches nest: an inner one on the same thread shares
// the outer one's clock.
class StatementWatch {
public:
    enum class Outcome { Finished, Cancelled, Aborted };

    explicit StatementWatch(const QSqlDriver* driver);
    ~StatementWatch();
    StatementWatch(const StatementWatch&) = delete;
    StatementWatch& operator=(const StatementWatch&) = delete;

    // What the watch did so far.
    Outcome outcome() const;

    static void setLimits(int cancelAfterMs, int abortAfterMs);
    static int cancelAfterMs();
    static int abortAfterMs();

private:
    int id_ = 0;
    bool owner_ = false;
};

} // namespace db
