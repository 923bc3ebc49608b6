/*
 * Builds and runs the queries of the consultation window: the medicine lines of a consultation's
 * prescriptions, a prescription's removal, the medicine catalogue, the doctors, the doctor of a
 * user, and the waiting-room lookups. The functions returning db::Statement only hand back SQL
 * with named parameters for the caller to run. The others run at once through db::exec or the
 * Connection's exec and scalar, and report a failure through error. refreshMedicines keeps a
 * caller's catalogue current by comparing a version read before the names, so the names are read
 * again only when that version changed.
 */
#include "data/ConsultationQueries.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace ConsultationQueries {

// The inner joins need a line, its prescription, the consultation and the patient to all exist, so
// a prescription without lines gives no row; lines come in the order of code_ligne.
db::Statement prescribedMedicines(const QVariant& codePatient, const QVariant& codeConsultation) {
    return {"select tb_patient.code_patient, tb_patient.nom_patient, tb_patient.prenom_patient, "
            "tb_consultation.date_consultation, tb_consultation.heure_visite, "
            "tb_ordonnance.date_ordonnance, tb_ordonnance.code_ordonnance, "
            "tb_liste_medicament.nom_medicament, tb_liste_medicament.posologie from "
            "tb_liste_medicament inner join tb_ordonnance on (tb_liste_medicament.code_ordonnance "
            "= tb_ordonnance.code_ordonnance) inner join tb_consultation on "
            "(tb_ordonnance.code_consultation = tb_consultation.code_consultation) inner join "
            "tb_patient on (tb_consultation.code_patient = tb_patient.code_patient) where "
            "((tb_patient.code_patient =:c_patient) and (tb_consultation.code_consultation "
            "=:c_consultation)) order by tb_liste_medicament.code_ligne",
            {{"c_patient", codePatient}, {"c_consultation", codeConsultation}}};
}

bool deletePrescription(db::Connection* connection, const QVariant& codeOrdonnance,
                        QString* error) {
    return connection->exec(
        "delete from tb_ordonnance where tb_ordonnance.code_ordonnance =:c_ord ",
        {{"c_ord", codeOrdonnance}}, error);
}

namespace {

// The caller's list is cleared only once the query has run, so a failed read leaves it as it was.
bool medicines(const QSqlDatabase& handle, QList<Medicine>* list, QString* error) {
    QSqlQuery query(handle);
    if (!db::exec(query, "SELECT NOM_COMMERCIAL, DCI FROM TB_DCI ORDER BY NOM_COMMERCIAL", {},
                  error))
        return false;
    list->clear();
    while (query.next())
        list->append({query.value(0).toString(), query.value(1).toString()});
    return true;
}

} // namespace

bool refreshMedicines(const QSqlDatabase& handle, MedicineCatalogue* kept, bool* reread,
                      QString* error) {
    *reread = false;
    // The number first: names read after it are at least as recent, and a change that
    // commits in between moves it again for the next reading.
    QSqlQuery query(handle);
    // The version is the pair of the row count and the highest code; the count makes a removed row
    // change it even when the highest code stays the same. A failure that left no message, or a
    // missing row, gets the French message.
    if (!db::exec(query, "SELECT COUNT(*), MAX(CODE_VERSION) FROM TB_DCI_VERSION", {}, error) ||
        !query.next()) {
        if (error->isEmpty())
            *error = QStringLiteral("La liste des médicaments n'a pas pu être lue.");
        return false;
    }
    const QVariantList version{query.value(0), query.value(1)};
    // An empty kept version means the catalogue was never read, so the first call always reads the
    // names.
    if (!kept->version.isEmpty() && kept->version == version)
        return true;
    // The names go into a local list, and both the list and its version are stored only after that
    // read succeeds; a failure keeps the old catalogue and its old version, so the next call tries
    // again.
    QList<Medicine> read;
    if (!medicines(handle, &read, error))
        return false;
    kept->medicines = std::move(read);
    kept->version = version;
    *reread = true;
    return true;
}

bool doctorChoices(db::Connection* connection, QList<Doctor>* doctors, QString* error) {
    QSqlQuery query(connection->handle());
    if (!db::exec(query,
                  "SELECT CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN FROM TB_MEDECIN "
                  "ORDER BY NOM_MEDECIN, PRENOM_MEDECIN, CODE_MEDECIN",
                  {}, error))
        return false;
    doctors->clear();
    // Last and first name are joined by a space and trimmed, so a doctor without a first name
    // shows his last name alone; the code as a last sort key gives namesakes a fixed order.
    while (query.next())
        doctors->append({query.value(0),
                         (query.value(1).toString() + ' ' + query.value(2).toString()).trimmed()});
    return true;
}

bool doctorOfUser(db::Connection* connection, const QString& user, QVariant* code, QString* error) {
    // The user's text is compared as given, so it has to be the exact NOM_UTILISATEUR.
    return connection->scalar("SELECT CODE_MEDECIN FROM TB_MEDECIN WHERE NOM_UTILISATEUR = :u",
                              {{"u", user}}, code, error);
}

bool nextPatientCode(db::Connection* connection, const QDate& day, const QString& fullName,
                     QVariant* code, QString* error) {
    // The stored names are trimmed, a null counts as empty, and they are joined by one space, then
    // compared with fullName after simplified() collapses its spaces: " A   B " becomes "A B".
    // Rows with EXAMEN = -1 sort first, then by visit hour and CODE, and FIRST 1 keeps one.
    return connection->scalar(
        "SELECT FIRST 1 CODE_PATIENT FROM TB_SALLE_ATTENTE WHERE JOUR_VISITE = :jour AND "
        "CODE_PATIENT IS NOT NULL AND TRIM(TRIM(COALESCE(NOM_PATIENT, '')) || ' ' || "
        "TRIM(COALESCE(PRENOM_PATIENT, ''))) = :nom "
        "ORDER BY CASE WHEN EXAMEN = -1 THEN 0 ELSE 1 END, HEURE_VISITE, CODE",
        {{"jour", day}, {"nom", fullName.simplified()}}, code, error);
}

db::Statement nextPatientName() {
    return {"SELECT FIRST 1 NOM_PRENOM FROM TB_TMP_ATTENTE", {}};
}

db::Statement waitingCountOf(const QDate& day) {
    return {"select count(*) as nbr from tb_salle_attente where tb_salle_attente.jour_visite=:j",
            {{"j", day}}};
}

} // namespace ConsultationQueries
