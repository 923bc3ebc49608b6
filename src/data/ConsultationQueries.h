#pragma once

#include "db/Statement.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

namespace db {
class Connection;
} // namespace db

// The statements of the consultation window: what was prescribed, a prescription's removal,
// the day's waiting count it keeps in view.
namespace ConsultationQueries {

// Every medicine line of every prescription of one consultation of one patient.
db::Statement prescribedMedicines(const QVariant& codePatient, const QVariant& codeConsultation);

bool deletePrescription(db::Connection* connection, const QVariant& codeOrdonnance, QString* error);

// The catalogue's medicine names, in order: the prescription's pick list.
bool medicineNames(db::Connection* connection, QStringList* names, QString* error);

// The day's waiting-room entries, examined or not, read afresh at each call.
bool waitingCount(db::Connection* connection, const QDate& day, int* count, QString* error);

} // namespace ConsultationQueries
