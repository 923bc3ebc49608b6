#pragma once

#include <QDate>
#include <QSqlDatabase>
#include <QString>

// The demo practice: patients registered this year, two doctors, a medicines catalogue,
// past consultations with their prescriptions, analyses and bills, follow-up appointments
// of which some fall on `today` (the waiting room fills when it opens), and the users
// SECRETAIRE and DOCTEUR. The same `today` gives the same practice.
namespace DemoData {

struct Summary {
    int patients = 0;
    int doctors = 0;
    int medicines = 0;
    int consultations = 0;
    int prescriptions = 0;
    int analyses = 0;
    int appointmentsToday = 0;
    int bills = 0;
};

// All or nothing, in one transaction. Refuses a database that already holds patients: the
// demo numbers its patients from 1 in the year.
bool load(QSqlDatabase db, const QString& secretaryPassword, const QString& doctorPassword,
          const QDate& today, Summary* summary, QString* error);

} // namespace DemoData
