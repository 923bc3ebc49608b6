/*
 * Returns the system time unless set() has pinned a valid moment, which now(), today() and time()
 * then all return.
 */
#include "common/Clock.h"

namespace {
QDateTime pinned;
}

namespace Clock {

QDateTime now() {
    return pinned.isValid() ? pinned : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
QTime time() {
    return now().time();
}
void set(const QDateTime& moment) {
    pinned = moment;
}
void reset() {
    pinned = QDateTime();
}

} // namespace Clock
