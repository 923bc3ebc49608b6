#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

// The one source of "today" and "now" for the whole application. The practice's day
// (waiting room, appointments, year-based patient codes) depends on it, so tests set it.
namespace Clock {

QDateTime now();
QDate today();
QTime time();

// Pins the clock to a fixed moment; an invalid value returns to the system clock.
void set(const QDateTime& moment);
void reset();

} // namespace Clock
