#include "data/ConsultationQueries.h"

#include "db/Connection.h"
#include "db/Sql.h"

#include <QSqlQuery>

namespace ConsultationQueries {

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

bool medicineNames(db::Connection* connection, QStringList* names, QString* error) {
    QSqlQuery query(connection->handle());
    if (!db::exec(query, "SELECT NOM_COMMERCIAL FROM TB_DCI ORDER BY NOM_COMMERCIAL", {}, error))
        return false;
    names->clear();
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

bool waitingCount(db::Connection* connection, const QDate& day, int* count, QString* error) {
    QVariant value;
    if (!connection->scalar("select count(*) as nbr from tb_salle_attente "
                            "where tb_salle_attente.jour_visite=:j",
                            {{"j", day}}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

} // namespace ConsultationQueries
