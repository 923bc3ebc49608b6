#pragma once

#include "db/Statement.h"

#include <QDate>
#include <QStringList>
#include <QVariant>

class QSqlDatabase;
namespace db {
class Connection;
} // namespace db

// The statements of the consultation window: what was prescribed, a prescription's removal,
// the day's waiting count it keeps in view.
namespace ConsultationQueries {

// Every medicine line of every prescription of one consultation of one patient.
db::Statement prescribedMedicines(const QVariant& codePatient, const QVariant& codeConsultation);

bool deletePrescription(db::Connection* connection, const QVariant& codeOrdonnance, QString* error);

// The catalogue's medicines in order, each with its substance (DCI, empty when the catalogue
// gives none): the prescription's pick list.
struct Medicine {
    QString name;
    QString substance;
};

// The catalogue as a session keeps it between prescriptions. The database numbers each
// committed change of the catalogue; the names are read again only when that number moved.
struct MedicineCatalogue {
    QList<Medicine> medicines;
    QVariantList version; // empty until read
};
// Brings the kept catalogue up to date; *reread says whether its names were read again. On
// any attachment: the session's, or a reader's that reads it ahead of the prescription.
bool refreshMedicines(const QSqlDatabase& handle, MedicineCatalogue* kept, bool* reread,
                      QString* error);

// The practice's doctors as a choice: code and "NOM PRENOM", by name.
struct Doctor {
    QVariant code;
    QString name;
};
bool doctorChoices(db::Connection* connection, QList<Doctor>* doctors, QString* error);
// The doctor whom this user logs in as; null when no doctor names him.
bool doctorOfUser(db::Connection* connection, const QString& user, QVariant* code, QString* error);

// The patient the front desk named next ("NOM PRENOM" as the marker holds it) among the
// day's waiting room, the first not yet examined; null when none matches.
bool nextPatientCode(db::Connection* connection, const QDate& day, const QString& fullName,
                     QVariant* code, QString* error);

// What the consultation window keeps in view, read off its path each second: the name the
// front desk marked as next (one row), and the day's waiting count.
db::Statement nextPatientName();
db::Statement waitingCountOf(const QDate& day);

} // namespace ConsultationQueries
