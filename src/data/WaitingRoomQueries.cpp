/*
 * Runs the front desk's statements on the waiting-room table: filling a day's list from that day's
 * appointments, counting and purging the entries not yet examined, counting one patient's entries
 * on a day, and narrowing the shared table to one day. An entry with EXAMEN = -1 is one not yet
 * examined. copyAppointments writes that value, and the count and the purge select on it.
 */
#include "data/WaitingRoomQueries.h"

#include "db/Connection.h"
#include "db/DataSet.h"

namespace WaitingRoomQueries {

bool copyAppointments(db::Connection* connection, const QDate& day, const QTime& arrival,
                      QString* error) {
    // Not through the name check before a store, which would tie an entry to the first
    // namesake of its patient instead of the patient booked.
    return connection->exec(
        "insert into TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, "
        "PRENOM_PATIENT, JOUR_VISITE, HEURE_VISITE, EXAMEN)\n"
        "select gen_id(GEN_TB_SALLE_ATTENTE_ID, 1), r.CODE_PATIENT, p.NOM_PATIENT,\n"
        "  p.PRENOM_PATIENT, :jour, :heure, -1\n"
        "from TB_RDV r join TB_PATIENT p on p.CODE_PATIENT = r.CODE_PATIENT\n"
        "where r.DATE_RDV = :jour\n"
        "  and r.CODE_RDV = (select min(f.CODE_RDV) from TB_RDV f\n"
        "    where f.CODE_PATIENT = r.CODE_PATIENT and f.DATE_RDV = :jour)\n"
        "  and not exists (select 1 from TB_SALLE_ATTENTE s\n"
        "    where s.CODE_PATIENT = r.CODE_PATIENT and s.JOUR_VISITE = :jour)\n"
        "order by r.CODE_RDV",
        {{"jour", day}, {"heure", arrival}}, error);
}

db::Statement unexaminedCount(const QDate& day) {
    // The statement is only built here, and the caller runs it. Its condition matches
    // purgeUnexamined's, so the count tells how many entries a purge would remove.
    return {"Select count(*) as nbr from TB_SALLE_ATTENTE\n"
            " where JOUR_VISITE =:vdate and\n"
            " EXAMEN = -1",
            {{"vdate", day}}};
}

bool purgeUnexamined(db::Connection* connection, const QDate& day, QString* error) {
    return connection->exec("Delete from TB_SALLE_ATTENTE\n"
                            " where JOUR_VISITE =:vdate and\n"
                            " EXAMEN = -1",
                            {{"vdate", day}}, error);
}

bool entriesOf(db::Connection* connection, const QVariant& codePatient, const QDate& day,
               int* count, QString* error) {
    QVariant value;
    if (!connection->scalar("select count(*) from TB_SALLE_ATTENTE\n"
                            "where CODE_PATIENT = :c and JOUR_VISITE = :j",
                            {{"c", codePatient}, {"j", day}}, &value, error))
        return false;
    *count = value.toInt();
    return true;
}

void filterByDay(db::DataSet* waitingRoom, const QDate& day) {
    waitingRoom->setFilter("JOUR_VISITE = :jour_visite", {{"jour_visite", day}});
}

} // namespace WaitingRoomQueries
