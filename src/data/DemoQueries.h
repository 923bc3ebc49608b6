#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTime>

#include <functional>

// What vireon-admin stores of a demo practice and of generated patients. Every function runs
// in the caller's transaction (all or nothing), and draws a new row's key from its generator
// before the insert.
namespace DemoQueries {

// A patient file as the generator makes it; an empty text is stored as no value.
// CODE_PATIENT_INT and AGE are the database's.
struct Patient {
    QString code;
    QString nom;
    QString prenom;
    QString sexe;
    QString civilite;
    QDate naissance;
    QDate enregistrement;
    QString portable;
    QString securiteSociale;
    QString profession;
    QString adresse;
    QString email;
    QString fumeur;
    QString pathologie;
    QString antecedentsMedicaux;
    QString antecedentsChirurgicaux;
    QString antecedentsFamiliaux;
    QString allergie;
};

// The patients' insert, prepared once for many rows. The driver ties a prepared statement to
// the transaction it was prepared in: prepare again after each commit.
class PatientInsert {
public:
    explicit PatientInsert(const QSqlDatabase& db);
    bool prepare(QString* error);
    bool insert(const Patient& patient, QString* error);

private:
    QSqlQuery query_;
};

// How many patients the practice has.
bool patientCount(const QSqlDatabase& db, int* count, QString* error);
// Every patient's code and registration date, one call each.
bool patientCodes(const QSqlDatabase& db,
                  const std::function<void(const QString& code, const QDate& registered)>& each,
                  QString* error);

// A medicine of the catalogue by its brand name and its substance.
bool addMedicine(const QSqlDatabase& db, const QString& brand, const QString& dci, QString* error);

struct Doctor {
    QString nom;
    QString prenom;
    QString specialite;
    QString adresse;
    QString portable;
    QString fixe;
    QString email;
};
bool addDoctor(const QSqlDatabase& db, const Doctor& doctor, qint64* code, QString* error);
// The user the doctor logs in as.
bool setDoctorUser(const QSqlDatabase& db, qint64 doctor, const QString& user, QString* error);

// A past visit; no follow-up appointment when prochainRdv is null, no paraclinical results
// when paraclinique is empty.
struct Consultation {
    QString patient;
    qint64 medecin = 0;
    QDate date;
    QTime heure;
    QDate prochainRdv;
    QString motifs;
    QString clinique;
    QString paraclinique;
    QString diagnostic;
};
bool addConsultation(const QSqlDatabase& db, const Consultation& visit, qint64* code,
                     QString* error);
bool addPrescription(const QSqlDatabase& db, qint64 consultation, qint64 medecin, const QDate& date,
                     qint64* code, QString* error);
bool addPrescriptionLine(const QSqlDatabase& db, qint64 prescription, const QString& medicine,
                         const QString& posologie, QString* error);
bool addAnalysis(const QSqlDatabase& db, qint64 consultation, const QString& designation,
                 const QDate& date, QString* error);
bool addAppointment(const QSqlDatabase& db, const QString& patient, qint64 medecin,
                    qint64 consultation, const QDate& date, const QString& note, QString* error);

// A consultation's bill with its total and what was paid; its balance is VERSEMENT - TOTAL,
// negative while the patient owes. The database journals the payment.
bool addBill(const QSqlDatabase& db, qint64 consultation, const QString& patient, const QDate& date,
             double total, double versement, qint64* code, QString* error);
// The payment journal's rows of a bill as taken at the front desk: by whom and when.
bool stampPayment(const QSqlDatabase& db, qint64 bill, const QDateTime& moment, const QString& user,
                  QString* error);
bool addBillLine(const QSqlDatabase& db, qint64 bill, const QString& designation,
                 const QString& patient, qint64 consultation, double amount, QString* error);
// The receipt of a bill paid in full.
bool addPaidBill(const QSqlDatabase& db, const QString& patient, qint64 consultation,
                 const QDate& date, double amount, QString* error);

} // namespace DemoQueries
