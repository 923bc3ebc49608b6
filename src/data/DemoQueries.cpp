/*
 * Writes a demo practice's rows. Patients go through one statement prepared once and rebound for
 * each row; doctors, consultations, prescriptions, analyses, appointments and bills take one
 * insert each. Every add function first draws the row's key with db::nextGeneratorValue and only
 * then inserts through db::exec, passing error on to both; the && stops at the first failure.
 * Functions that hand back the key through code let the caller attach child rows, such as a
 * prescription's lines or a bill's lines and payment stamps. Nothing here commits, so the caller's
 * transaction decides what is kept.
 */
#include "data/DemoQueries.h"

#include "db/Sql.h"

namespace DemoQueries {

namespace {

// Maps an empty text to SQL NULL, so optional columns hold no value rather than an empty string. A
// null QString counts as empty too.
QVariant orNull(const QString& text) {
    return text.isEmpty() ? QVariant() : QVariant(text);
}

// An invalid date, such as a default-constructed QDate, becomes NULL.
QVariant orNull(const QDate& date) {
    return date.isValid() ? QVariant(date) : QVariant();
}

} // namespace

PatientInsert::PatientInsert(const QSqlDatabase& db)
    : query_(db) {}

// Prepares on the connection given at construction and copies the driver's message into error on
// failure. It must succeed before insert and be run again after each commit.
bool PatientInsert::prepare(QString* error) {
    if (query_.prepare(
            "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, CIVILITE, "
            "DATE_NAISSANCE, DATE_ENREGISTREMENT, PORTABLE, NUM_SECURITE_SOCIAL, PROFESSION, "
            "ADRESSE, EMAIL, FUMEUR, PATHOLOGIE, ANTECEDENT_MEDICAUX, ANTECEDENT_CHIRURGICAUX, "
            "ANTECEDENT_FAMILIAUX, ALLERGIE) VALUES (:code, :nom, :prenom, :sexe, :civilite, "
            ":naissance, :enregistrement, :portable, :secu, :profession, :adresse, :email, "
            ":fumeur, :pathologie, :medicaux, :chirurgicaux, :familiaux, :allergie)"))
        return true;
    *error = db::errorText(query_.lastError());
    return false;
}

// Rebinds all eighteen placeholders on each call, so nothing from the previous patient carries
// over. Code, name, first name, sex and birth date are bound as given; the other fields go through
// orNull.
bool PatientInsert::insert(const Patient& p, QString* error) {
    query_.bindValue(":code", p.code);
    query_.bindValue(":nom", p.nom);
    query_.bindValue(":prenom", p.prenom);
    query_.bindValue(":sexe", p.sexe);
    query_.bindValue(":civilite", orNull(p.civilite));
    query_.bindValue(":naissance", p.naissance);
    query_.bindValue(":enregistrement", orNull(p.enregistrement));
    query_.bindValue(":portable", orNull(p.portable));
    query_.bindValue(":secu", orNull(p.securiteSociale));
    query_.bindValue(":profession", orNull(p.profession));
    query_.bindValue(":adresse", orNull(p.adresse));
    query_.bindValue(":email", orNull(p.email));
    query_.bindValue(":fumeur", orNull(p.fumeur));
    query_.bindValue(":pathologie", orNull(p.pathologie));
    query_.bindValue(":medicaux", orNull(p.antecedentsMedicaux));
    query_.bindValue(":chirurgicaux", orNull(p.antecedentsChirurgicaux));
    query_.bindValue(":familiaux", orNull(p.antecedentsFamiliaux));
    query_.bindValue(":allergie", orNull(p.allergie));
    // Runs the prepared statement with the current bindings. On failure the row is not stored and
    // the driver's message goes to error.
    if (query_.exec())
        return true;
    *error = db::errorText(query_.lastError());
    return false;
}

// COUNT(*) yields exactly one row, so value holds the number of patients, 0 for an empty table.
bool patientCount(const QSqlDatabase& db, int* count, QString* error) {
    QVariant value;
    if (!db::scalar(db, "SELECT COUNT(*) FROM TB_PATIENT", {}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

// Hands the rows to each in whatever order the server returns them, since the query has no ORDER
// BY. A NULL registration date reaches each as an invalid QDate.
bool patientCodes(const QSqlDatabase& db,
                  const std::function<void(const QString& code, const QDate& registered)>& each,
                  QString* error) {
    QSqlQuery query(db);
    if (!db::exec(query, "SELECT CODE_PATIENT, DATE_ENREGISTREMENT FROM TB_PATIENT", {}, error))
        return false;
    while (query.next())
        each(query.value(0).toString(), query.value(1).toDate());
    return true;
}

// A catalogue row draws no generated key: only the brand name and the substance are inserted.
bool addMedicine(const QSqlDatabase& db, const QString& brand, const QString& dci, QString* error) {
    return db::exec(db, "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES (:nom, :dci)",
                    {{"nom", brand}, {"dci", dci}}, error);
}

// The && sequences the calls, so the generator writes code before the parameter list reads *code.
// The caller gets the new doctor's key for setDoctorUser and for consultations.
bool addDoctor(const QSqlDatabase& db, const Doctor& d, qint64* code, QString* error) {
    return db::nextGeneratorValue(db, "GEN_TB_MEDECIN_ID", code, error) &&
           db::exec(db,
                    "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                    "SPECIALITE, ADRESSE, PORTABLE, FIXE, E_MAIL) VALUES (:code, :nom, :prenom, "
                    ":specialite, :adresse, :portable, :fixe, :mail)",
                    {{"code", *code},
                     {"nom", d.nom},
                     {"prenom", d.prenom},
                     {"specialite", d.specialite},
                     {"adresse", d.adresse},
                     {"portable", d.portable},
                     {"fixe", d.fixe},
                     {"mail", d.email}},
                    error);
}

// Links the doctor row with this key, as returned by addDoctor, to a user name. A key that matches
// no doctor changes nothing.
bool setDoctorUser(const QSqlDatabase& db, qint64 doctor, const QString& user, QString* error) {
    return db::exec(db,
                    "UPDATE TB_MEDECIN SET NOM_UTILISATEUR = :utilisateur WHERE CODE_MEDECIN = "
                    ":code",
                    {{"utilisateur", user}, {"code", doctor}}, error);
}

// The follow-up date and the paraclinical results go through orNull, so a null date or an empty
// text leaves those columns NULL; the other fields are stored as given. The returned key is the
// one prescriptions, analyses, appointments and bills refer to.
bool addConsultation(const QSqlDatabase& db, const Consultation& v, qint64* code, QString* error) {
    return db::nextGeneratorValue(db, "GEN_TB_CONSULTATION_ID", code, error) &&
           db::exec(db,
                    "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                    "DATE_CONSULTATION, CODE_MEDECIN, DATE_PROCHAIN_RDV, MOTIFS_CONSULTATION, "
                    "RESULTAS_EXAMEN_CLINIQUE, RESULTAS_EXAMEN_PARACLINIQUE, DIAGNOSTIC_MEDICAL, "
                    "HEURE_VISITE) VALUES (:code, :patient, :date, :medecin, :rdv, :motifs, "
                    ":clinique, :paraclinique, :diagnostic, :heure)",
                    {{"code", *code},
                     {"patient", v.patient},
                     {"date", v.date},
                     {"medecin", v.medecin},
                     {"rdv", orNull(v.prochainRdv)},
                     {"motifs", v.motifs},
                     {"clinique", v.clinique},
                     {"paraclinique", orNull(v.paraclinique)},
                     {"diagnostic", v.diagnostic},
                     {"heure", v.heure}},
                    error);
}

// The prescription's key comes back through code, for addPrescriptionLine.
bool addPrescription(const QSqlDatabase& db, qint64 consultation, qint64 medecin, const QDate& date,
                     qint64* code, QString* error) {
    return db::nextGeneratorValue(db, "GEN_TB_ORDONNANCE_ID", code, error) &&
           db::exec(db,
                    "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, DATE_ORDONNANCE, "
                    "CODE_CONSULTATION) VALUES (:code, :medecin, :date, :consultation)",
                    {{"code", *code},
                     {"medecin", medecin},
                     {"date", date},
                     {"consultation", consultation}},
                    error);
}

// The line's own key is drawn into a local and dropped, so the caller gets no handle on the line
// beyond its prescription.
bool addPrescriptionLine(const QSqlDatabase& db, qint64 prescription, const QString& medicine,
                         const QString& posologie, QString* error) {
    qint64 code = 0;
    return db::nextGeneratorValue(db, "GEN_TB_LISTE_MEDICAMENT_ID", &code, error) &&
           db::exec(db,
                    "INSERT INTO TB_LISTE_MEDICAMENT (CODE_LIGNE, CODE_ORDONNANCE, "
                    "NOM_MEDICAMENT, POSOLOGIE) VALUES (:ligne, :ordonnance, :nom, :posologie)",
                    {{"ligne", code},
                     {"ordonnance", prescription},
                     {"nom", medicine},
                     {"posologie", posologie}},
                    error);
}

// Same pattern as a prescription line: a fresh key from GEN_TB_ANALYSES_ID, kept only for the
// insert.
bool addAnalysis(const QSqlDatabase& db, qint64 consultation, const QString& designation,
                 const QDate& date, QString* error) {
    qint64 code = 0;
    return db::nextGeneratorValue(db, "GEN_TB_ANALYSES_ID", &code, error) &&
           db::exec(db,
                    "INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION, "
                    "DATE_ANALYSE) VALUES (:code, :consultation, :designation, :date)",
                    {{"code", code},
                     {"consultation", consultation},
                     {"designation", designation},
                     {"date", date}},
                    error);
}

// Ties patient, doctor and originating consultation to a date. The appointment's key is not
// returned.
bool addAppointment(const QSqlDatabase& db, const QString& patient, qint64 medecin,
                    qint64 consultation, const QDate& date, const QString& note, QString* error) {
    qint64 code = 0;
    return db::nextGeneratorValue(db, "GEN_TB_RDV_ID", &code, error) &&
           db::exec(db,
                    "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, NOTE, CODE_MEDECIN, "
                    "CODE_CONSULTATION, DATE_RDV) VALUES (:code, :patient, :note, :medecin, "
                    ":consultation, :date)",
                    {{"code", code},
                     {"patient", patient},
                     {"note", note},
                     {"medecin", medecin},
                     {"consultation", consultation},
                     {"date", date}},
                    error);
}

// SOLDE is computed here, not passed in. With total 5000 and versement 3000 it is -2000, the
// amount still owed; a payment in full gives 0. The bill's key comes back for addBillLine and
// stampPayment.
bool addBill(const QSqlDatabase& db, qint64 consultation, const QString& patient, const QDate& date,
             double total, double versement, qint64* code, QString* error) {
    return db::nextGeneratorValue(db, "GEN_TB_SUIVI_REG_ID", code, error) &&
           db::exec(db,
                    "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, "
                    "DATE_REGLEMENT, CODE_PATIENT, TOTAL, VERSEMENT, SOLDE) VALUES (:code, "
                    ":consultation, :date, :patient, :total, :versement, :solde)",
                    {{"code", *code},
                     {"consultation", consultation},
                     {"date", date},
                     {"patient", patient},
                     {"total", total},
                     {"versement", versement},
                     {"solde", versement - total}},
                    error);
}

// Stamps every TB_VERSEMENT row carrying this bill's key with the same moment and user, so it only
// has an effect once the bill exists.
bool stampPayment(const QSqlDatabase& db, qint64 bill, const QDateTime& moment, const QString& user,
                  QString* error) {
    return db::exec(db,
                    "UPDATE TB_VERSEMENT SET DATE_VERSEMENT = :moment, UTILISATEUR = "
                    ":utilisateur WHERE CODE_SUIVI_REG = :code",
                    {{"moment", moment}, {"utilisateur", user}, {"code", bill}}, error);
}

// One designation of a bill with its amount. The line repeats the patient and the consultation
// beside the bill's key.
bool addBillLine(const QSqlDatabase& db, qint64 bill, const QString& designation,
                 const QString& patient, qint64 consultation, double amount, QString* error) {
    qint64 code = 0;
    return db::nextGeneratorValue(db, "GEN_TB_REGLEMENT_ID", &code, error) &&
           db::exec(db,
                    "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION, "
                    "CODE_PATIENT, CODE_CONSULTATION, MONTANT_REGLE) VALUES (:code, :suivi, "
                    ":designation, :patient, :consultation, :montant)",
                    {{"code", code},
                     {"suivi", bill},
                     {"designation", designation},
                     {"patient", patient},
                     {"consultation", consultation},
                     {"montant", amount}},
                    error);
}

// The receipt draws its own key and records the amount. It carries no bill key, only the patient
// and the consultation.
bool addPaidBill(const QSqlDatabase& db, const QString& patient, qint64 consultation,
                 const QDate& date, double amount, QString* error) {
    qint64 code = 0;
    return db::nextGeneratorValue(db, "GEN_TB_FACTURE_REGLEE_ID", &code, error) &&
           db::exec(db,
                    "INSERT INTO TB_FACTURE_REGLEE (CODE_FACTURE, CODE_PATIENT, "
                    "CODE_CONSULTATION, DATE_FACTURE, MONTANT) VALUES (:code, :patient, "
                    ":consultation, :date, :montant)",
                    {{"code", code},
                     {"patient", patient},
                     {"consultation", consultation},
                     {"date", date},
                     {"montant", amount}},
                    error);
}

} // namespace DemoQueries
