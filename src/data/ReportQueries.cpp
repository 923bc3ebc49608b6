/*
 * Builds the statements the printouts read. Each one is a db::Statement made of SQL text and named
 * bindings whose keys match the placeholders in the text. The prescription and receipt statements
 * fetch one consultation's rows. The four history statements return one patient's rows of one
 * child table, reached through its join to TB_CONSULTATION and sorted first by consultation code,
 * so the caller can walk them in step with the consultations. The history statements also pass a
 * third value, true.
 */
#include "data/ReportQueries.h"

namespace ReportQueries {

db::Statement prescriptionLines(const QVariant& codePatient, const QVariant& codeConsultation) {
    // Inner joins only: a consultation with no prescription, or a prescription with no medicine
    // line, gives no row, and so does a consultation that belongs to another patient. Rows come in
    // CODE_LIGNE order.
    return {"select tb_patient.code_patient, tb_patient.age, tb_patient.adresse, "
            "tb_consultation.code_consultation, tb_patient.nom_patient, "
            "tb_patient.prenom_patient, tb_consultation.date_consultation, "
            "tb_consultation.heure_visite, tb_ordonnance.date_ordonnance, "
            "tb_liste_medicament.nom_medicament, tb_liste_medicament.posologie from "
            "tb_liste_medicament inner join tb_ordonnance on (tb_liste_medicament.code_ordonnance "
            "= tb_ordonnance.code_ordonnance) inner join tb_consultation on "
            "(tb_ordonnance.code_consultation = tb_consultation.code_consultation) inner join "
            "tb_patient on (tb_consultation.code_patient = tb_patient.code_patient) where "
            "((tb_patient.code_patient = :code_patient) and (tb_consultation.code_consultation "
            "=:code_consultation)) order by tb_liste_medicament.code_ligne",
            {{"code_patient", codePatient}, {"code_consultation", codeConsultation}}};
}

db::Statement doctor(const QVariant& codeMedecin) {
    // Every column of the doctor; an unknown code gives an empty result.
    return {"select * from tb_medecin\nwhere tb_medecin.code_medecin =:c_medecin",
            {{"c_medecin", codeMedecin}}};
}

db::Statement receiptHeading(const QVariant& codeConsultation) {
    // Left joins keep the row when the patient or doctor is missing, with their columns null. The
    // doctor's ADRESSE is renamed ADRESSE_MEDECIN to avoid clashing with the patient's. A null
    // doctor on the lowest-keyed prescription falls through to the lowest CODE_MEDECIN.
    return {"SELECT P.NOM_PATIENT, P.PRENOM_PATIENT, P.ADRESSE, C.DATE_CONSULTATION, "
            "M.NOM_MEDECIN, M.PRENOM_MEDECIN, M.SPECIALITE, M.ADRESSE AS ADRESSE_MEDECIN, "
            "M.FIXE, M.PORTABLE FROM TB_CONSULTATION C LEFT JOIN TB_PATIENT P ON "
            "P.CODE_PATIENT = C.CODE_PATIENT LEFT JOIN TB_MEDECIN M ON M.CODE_MEDECIN = "
            "COALESCE(C.CODE_MEDECIN, (SELECT FIRST 1 O.CODE_MEDECIN FROM TB_ORDONNANCE O WHERE "
            "O.CODE_CONSULTATION = C.CODE_CONSULTATION ORDER BY O.CODE_ORDONNANCE), (SELECT "
            "MIN(D.CODE_MEDECIN) FROM TB_MEDECIN D)) WHERE C.CODE_CONSULTATION = "
            ":code_consultation",
            {{"code_consultation", codeConsultation}}};
}

db::Statement historyPrescriptions(const QVariant& codePatient) {
    // The join to TB_CONSULTATION only filters by patient; only TB_ORDONNANCE's columns come back.
    return {"select tb_ordonnance.* from tb_ordonnance inner join tb_consultation on "
            "(tb_ordonnance.code_consultation = tb_consultation.code_consultation) where "
            "tb_consultation.code_patient = :code_patient order by code_consultation, "
            "code_ordonnance",
            {{"code_patient", codePatient}},
            true};
}

db::Statement historyMedicines(const QVariant& codePatient) {
    // The prescription's CODE_CONSULTATION is selected ahead of the line's columns, so each line
    // can be matched to its consultation.
    return {"select tb_ordonnance.code_consultation, tb_liste_medicament.* from "
            "tb_liste_medicament inner join tb_ordonnance on (tb_liste_medicament.code_ordonnance "
            "= tb_ordonnance.code_ordonnance) inner join tb_consultation on "
            "(tb_ordonnance.code_consultation = tb_consultation.code_consultation) where "
            "tb_consultation.code_patient = :code_patient order by code_consultation, "
            "code_ordonnance, code_ligne",
            {{"code_patient", codePatient}},
            true};
}

db::Statement historyAppointments(const QVariant& codePatient) {
    return {"select tb_rdv.* from tb_rdv inner join tb_consultation on (tb_rdv.code_consultation "
            "= tb_consultation.code_consultation) where tb_consultation.code_patient = "
            ":code_patient order by code_consultation, code_rdv",
            {{"code_patient", codePatient}},
            true};
}

db::Statement historyAnalyses(const QVariant& codePatient) {
    return {"select tb_analyses.* from tb_analyses inner join tb_consultation on "
            "(tb_analyses.code_consultation = tb_consultation.code_consultation) where "
            "tb_consultation.code_patient = :code_patient order by code_consultation, "
            "code_analyse",
            {{"code_patient", codePatient}},
            true};
}

} // namespace ReportQueries
