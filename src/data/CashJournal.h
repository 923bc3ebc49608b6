#pragma once

#include "common/Amount.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

namespace db {
class Connection;
}

// The journal of payments, TB_VERSEMENT, as the database writes it: one row per stored change
// of a bill's VERSEMENT. A payment counts on the day the money came in, by the server's
// clock; every sum here is the database's own, exact to the ten-thousandth.
namespace CashJournal {

// Takings of the server's today and of its month so far.
bool takings(db::Connection* connection, Amount* day, Amount* month, QString* error);

struct Entry {
    qint64 code = 0;
    QDateTime when;
    qint64 bill = 0; // CODE_SUIVI_REG
    QString patient; // last name and first name; empty when the bill has no patient
    Amount amount;
    QString mode; // empty for a row brought forward
    QString user;
    QString workstation;
    bool broughtForward = false;
};

struct Totals {
    Amount total;
    int count = 0;
    // In the order of their names; a row brought forward has an empty mode and user.
    std::vector<std::pair<QString, Amount>> byMode;
    std::vector<std::pair<QString, Amount>> byUser;
};

// The rows of the days from `from` to `to`, both included, in the order they were written.
bool entries(db::Connection* connection, const QDate& from, const QDate& to,
             std::vector<Entry>* rows, QString* error);
bool totals(db::Connection* connection, const QDate& from, const QDate& to, Totals* totals,
            QString* error);

} // namespace CashJournal
