/*
 * Reports events only the program sees to the access journal, and builds the journal window's
 * queries. record keeps a process-wide queue under queueLock: each call appends its report, then
 * tries every queued report in order, so older ones go in before the new one, with the time they
 * were first kept. The one-line helpers only fill a Report and call record. entries builds a
 * filtered statement ordered to fit an index, and removeArchived takes the last code that
 * eventsBefore returns.
 */
#include "data/JournalQueries.h"

#include "common/Clock.h"
#include "db/Connection.h"
#include "db/Sql.h"

#include <QMutex>
#include <QSqlQuery>

#include <utility>

namespace JournalQueries {

namespace {

// NATURE's stored code paired with its shown label; natures and natureLabel both read this table.
const std::pair<const char*, const char*> kNatures[] = {
    {"CREATION", "Création"},
    {"MODIFICATION", "Modification"},
    {"SUPPRESSION", "Suppression"},
    {"DROITS", "Changement de droits"},
    {"CONSULTATION", "Consultation du dossier"},
    {"IMPRESSION", "Impression"},
    {"EXPORT_PDF", "Export PDF"},
    {"CONNEXION", "Connexion"},
    {"ECHEC_CONNEXION", "Échec de connexion"},
    {"ARCHIVAGE", "Archivage"},
};

// One process, one queue: the reports the server did not take yet.
QMutex queueLock;
// Reports not written yet, oldest first; only touched under queueLock.
std::vector<Report> queue;

// Empty fields are bound as SQL NULL, not as empty text; key and detail are cut to 100 and 4000
// characters. when is bound only when valid, so a report written at once carries no SURVENU.
bool write(db::Connection* connection, const Report& report, QString* error) {
    return connection->exec(
        "EXECUTE PROCEDURE P_JOURNAL_LECTURE(:nature, :tableNom, :cle, :patient, :detail, "
        ":survenu)",
        {{"nature", report.nature},
         {"tableNom", report.table.isEmpty() ? QVariant() : report.table},
         {"cle", report.key.isEmpty() ? QVariant() : report.key.left(100)},
         {"patient", report.patient.isEmpty() ? QVariant() : report.patient},
         {"detail", report.detail.isEmpty() ? QVariant() : report.detail.left(4000)},
         {"survenu", report.when.isValid() ? QVariant(report.when) : QVariant()}},
        error);
}

// DECODE repeats kNatures' pairs so the server computes the label; an unknown NATURE shows as
// itself, as in natureLabel.
const char* const kColumns =
    "SELECT CODE_JOURNAL, DATE_EVENEMENT, "
    "DECODE(NATURE, 'CREATION', 'Création', 'MODIFICATION', 'Modification', 'SUPPRESSION', "
    "'Suppression', 'DROITS', 'Changement de droits', 'CONSULTATION', 'Consultation du dossier', "
    "'IMPRESSION', 'Impression', 'EXPORT_PDF', 'Export PDF', 'CONNEXION', 'Connexion', "
    "'ECHEC_CONNEXION', 'Échec de connexion', 'ARCHIVAGE', 'Archivage', NATURE) AS EVENEMENT, "
    "UTILISATEUR, PROFIL, POSTE, CODE_PATIENT, TABLE_NOM, CLE, DETAIL, SURVENU, NATURE "
    "FROM TB_JOURNAL";

} // namespace

QStringList natures() {
    QStringList codes;
    for (const auto& [code, label] : kNatures)
        codes << QString::fromLatin1(code);
    return codes;
}

QString natureLabel(const QString& nature) {
    // Exact comparison, so letter case matters.
    for (const auto& [code, label] : kNatures)
        if (nature == QLatin1String(code))
            return QString::fromUtf8(label);
    return nature;
}

bool record(db::Connection* connection, const Report& report, QString* error) {
    // The lock is held across the server calls, so another thread's report waits for this pass and
    // cannot reorder the queue.
    QMutexLocker locked(&queueLock);
    queue.push_back(report);
    QString reason;
    // In order, each on its own: one that the server refuses for good (a patient code too
    // long...) must not hold the others back, and is dropped.
    std::vector<Report> kept;
    bool wroteThis = false;
    // With no open connection nothing is tried: every queued report, the new one included, is
    // kept.
    const bool open = connection && connection->isOpen();
    for (size_t i = 0; i < queue.size(); ++i) {
        // Only the last element is this call's report; its outcome alone decides the return value.
        const bool last = i + 1 == queue.size();
        Report& waiting = queue[i];
        if (!open || !write(connection, waiting, &reason)) {
            // Only the first failure stamps the time, so SURVENU keeps when the event happened,
            // not when it went in.
            if (!waiting.when.isValid())
                waiting.when = Clock::now();
            kept.push_back(waiting);
            continue;
        }
        // Example: old A and new B queued; A fails, B is written: kept holds A, the call returns
        // true, and A waits for the next call.
        wroteThis = wroteThis || last;
    }
    // The queue becomes exactly the reports this pass did not write, in their order.
    queue = std::move(kept);
    if (!wroteThis && error)
        *error = open ? reason : QStringLiteral("Connexion fermée");
    return wroteThis;
}

std::vector<Report> waiting() {
    QMutexLocker locked(&queueLock);
    return queue;
}

void forgetWaiting() {
    QMutexLocker locked(&queueLock);
    queue.clear();
}

bool patientRead(db::Connection* connection, const QString& patient, const QString& what) {
    if (patient.trimmed().isEmpty())
        return false;
    // A blank code reports nothing and returns false without touching the queue.
    return record(connection, {"CONSULTATION", "TB_PATIENT", patient, patient, what, {}});
}

bool patientPrinted(db::Connection* connection, const QString& patient, const QString& what,
                    bool pdf) {
    return record(
        connection,
        {pdf ? "EXPORT_PDF" : "IMPRESSION", "TB_PATIENT", patient, patient.trimmed(), what, {}});
}

bool paymentsShown(db::Connection* connection, const QString& what) {
    return record(connection, {"CONSULTATION", "TB_SUIVI_REG", {}, {}, what, {}});
}

bool loggedIn(db::Connection* connection) {
    return record(connection, {"CONNEXION", {}, {}, {}, {}, {}});
}

bool loginFailed(db::Connection* connection, const QString& user) {
    // The refused user name is both the key into TB_UTILISATEURS and part of the detail.
    return record(connection, {"ECHEC_CONNEXION",
                               "TB_UTILISATEURS",
                               user,
                               {},
                               QStringLiteral("Mot de passe refusé pour %1").arg(user),
                               {}});
}

db::Statement entries(const Filter& filter) {
    db::Statement statement{kColumns, {}};
    QStringList where;
    // The leading columns of the index the order reads: a patient's own (his events are
    // few), else the user's with the kind when both are given, else the one given.
    QStringList lead;
    auto equal = [&](const QString& column, const QString& param, const QString& value) {
        if (value.trimmed().isEmpty())
            return;
        where << column + " = :" + param;
        statement.params.insert(param, value.trimmed());
        // lead takes the first column given; only UTILISATEUR may be followed by NATURE. Patient
        // and user give CODE_PATIENT DESC alone; user and nature give UTILISATEUR DESC, NATURE
        // DESC.
        if (lead.isEmpty() || (lead == QStringList{"UTILISATEUR DESC"} && column == "NATURE"))
            lead << column + " DESC";
    };
    equal("CODE_PATIENT", "patient", filter.patient);
    equal("UTILISATEUR", "utilisateur", filter.user);
    equal("NATURE", "nature", filter.nature);
    if (filter.from.isValid()) {
        where << "DATE_EVENEMENT >= :debut";
        statement.params.insert("debut", filter.from.startOfDay());
    }
    if (filter.to.isValid()) {
        where << "DATE_EVENEMENT < :fin";
        // Bound exclusive at the start of the next day, so every event on the `to` day counts,
        // whatever its time.
        statement.params.insert("fin", filter.to.addDays(1).startOfDay());
    }
    if (!where.isEmpty())
        statement.sql += " WHERE " + where.join(" AND ");
    statement.sql +=
        " ORDER BY " + (lead + QStringList{"DATE_EVENEMENT DESC", "CODE_JOURNAL DESC"}).join(", ");
    return statement;
}

bool patientTrail(db::Connection* connection, const QString& patient, std::vector<Entry>* rows,
                  QString* error) {
    rows->clear();
    QSqlQuery query(connection->handle());
    query.setForwardOnly(true);
    // Oldest first, ties by code; leading with CODE_PATIENT, fixed by the WHERE, changes nothing
    // in the order.
    if (!db::exec(query,
                  "SELECT DATE_EVENEMENT, SURVENU, UTILISATEUR, PROFIL, POSTE, NATURE, "
                  "TABLE_NOM, CLE, DETAIL FROM TB_JOURNAL WHERE CODE_PATIENT = :patient "
                  "ORDER BY CODE_PATIENT, DATE_EVENEMENT, CODE_JOURNAL",
                  {{"patient", patient.trimmed()}}, error))
        return false;
    while (query.next()) {
        Entry entry;
        entry.when = query.value(0).toDateTime();
        entry.happened = query.value(1).toDateTime();
        entry.user = query.value(2).toString();
        entry.profile = query.value(3).toString();
        entry.workstation = query.value(4).toString();
        entry.nature = query.value(5).toString();
        entry.table = query.value(6).toString();
        entry.key = query.value(7).toString();
        entry.detail = query.value(8).toString();
        rows->push_back(std::move(entry));
    }
    return true;
}

bool patientName(db::Connection* connection, const QString& patient, QString* name,
                 QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT NOM_PATIENT || ' ' || PRENOM_PATIENT FROM TB_PATIENT WHERE "
                            "CODE_PATIENT = :patient",
                            {{"patient", patient.trimmed()}}, &value, error))
        return false;
    *name = value.toString();
    return true;
}

bool userNames(db::Connection* connection, QStringList* names, QString* error) {
    names->clear();
    QSqlQuery query(connection->handle());
    if (!db::exec(query, "SELECT NOM_UTILISATEUR FROM V_UTILISATEURS ORDER BY NOM_UTILISATEUR", {},
                  error))
        return false;
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

bool eventsBefore(db::Connection* connection, const QDateTime& limit, qint64* count, qint64* last,
                  QString* error) {
    QVariant counted;
    QVariant highest;
    // With no event before limit the count is 0 and MAX gives NULL, which toLongLong turns into 0.
    if (!connection->scalar("SELECT COUNT(*) FROM TB_JOURNAL WHERE DATE_EVENEMENT < :avant",
                            {{"avant", limit}}, &counted, error) ||
        !connection->scalar(
            "SELECT MAX(CODE_JOURNAL) FROM TB_JOURNAL WHERE DATE_EVENEMENT < :avant",
            {{"avant", limit}}, &highest, error))
        return false;
    *count = counted.toLongLong();
    *last = highest.toLongLong();
    return true;
}

bool removeArchived(db::Connection* connection, const QDateTime& limit, qint64 last,
                    const QString& detail, QString* error) {
    QVariant ignored;
    return connection->transact(
        [&] {
            // Sets JOURNAL_ARCHIVE_AVANT as text in the transaction's own context, which the
            // trigger reads; it ends with the transaction.
            return connection->scalar("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', "
                                      "'JOURNAL_ARCHIVE_AVANT', :avant) FROM RDB$DATABASE",
                                      {{"avant", limit.toString("yyyy-MM-dd HH:mm:ss")}}, &ignored,
                                      error) &&
                   connection->exec("DELETE FROM TB_JOURNAL WHERE DATE_EVENEMENT < :avant AND "
                                    "CODE_JOURNAL <= :dernier",
                                    {{"avant", limit}, {"dernier", last}}, error) &&
                   connection->exec("EXECUTE PROCEDURE P_JOURNAL_ECRIRE('ARCHIVAGE', "
                                    "'TB_JOURNAL', NULL, NULL, :detail, NULL)",
                                    {{"detail", detail}}, error);
        },
        error);
}

} // namespace JournalQueries
