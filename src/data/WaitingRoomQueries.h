#pragma once

#include "db/Statement.h"

#include <QDate>
#include <QTime>
#include <QVariant>

namespace db {
class Connection;
class DataSet;
} // namespace db

// Every statement the front desk runs on the waiting room TB_SALLE_ATTENTE.
namespace WaitingRoomQueries {

// Copies `day`'s appointments into that day's list, each patient once, in booking order,
// as one statement: all or nothing. A patient already in the day's list, or without a
// file, is left out. The entries keep the patient booked, namesakes or not.
bool copyAppointments(db::Connection* connection, const QDate& day, const QTime& arrival,
                      QString* error);

// The day's entries not yet examined: their count (column NBR), and their removal.
db::Statement unexaminedCount(const QDate& day);
bool purgeUnexamined(db::Connection* connection, const QDate& day, QString* error);

// How many entries the patient has on `day`, asked of the database rather than of the rows
// a filtered list happens to show.
bool entriesOf(db::Connection* connection, const QVariant& codePatient, const QDate& day,
               int* count, QString* error);

// Narrows the shared waiting-room table to one day's entries (applied while it is
// filtered).
void filterByDay(db::DataSet* waitingRoom, const QDate& day);

} // namespace WaitingRoomQueries
