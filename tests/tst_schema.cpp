/*
 * Checks the Firebird schema through live connections opened by TestDatabase, one database per
 * test. The areas covered are keys drawn from generators, patient numbering and registration day,
 * the computed age, one workstation row per connection, events posted on changes, column widths,
 * required columns, and which deletes are refused or cascade. Most tests first call seed to build
 * a Clinic (a patient, a doctor and a consultation), then pass extra statements to run, which
 * binds each statement's named parameters from Clinic::params. census takes row counts of the
 * practice tables so that a refused delete can be shown to leave every table as it was.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/Sql.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDriver>
#include <QSqlQuery>

namespace {

// A patient with one consultation by one doctor: what clinical rows hang on. Statements of
// the tests name them :patient, :medecin and :consultation.
struct Clinic {
    // Code of the seeded patient; tests that add more patients use "2/2026" or "3/2026" so they
    // never reuse it.
    QString patient = "1/2026";
    // Both stay 0 until seed stores the generator values under which the doctor and the
    // consultation were inserted.
    qint64 medecin = 0;
    qint64 consultation = 0;

    // Binds only the names the statement mentions, so the same Clinic can feed any statement. For
    // example, "UPDATE TB_CONSULTATION ... WHERE CODE_CONSULTATION = :consultation" gets only
    // {consultation}. The trailing \b keeps ":medecin" from matching inside a longer name such as
    // ":medecins".
    QVariantMap params(const QString& sql) const {
        const QVariantMap all{
            {"patient", patient}, {"medecin", medecin}, {"consultation", consultation}};
        QVariantMap used;
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            if (sql.contains(QRegularExpression(':' + it.key() + "\\b")))
                used.insert(it.key(), it.value());
        return used;
    }
};

// The order matters: the consultation row names both the patient and the doctor, so those rows go
// in first. The && chain stops at the first call that fails, which leaves its message in error and
// runs none of the later steps.
bool seed(const QSqlDatabase& db, Clinic* clinic, QString* error) {
    return db::exec(db,
                    "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                    "DATE_NAISSANCE) VALUES (:code, 'BENALI', 'AMINA', 'FEMININ', "
                    "DATE '1980-05-04')",
                    {{"code", clinic->patient}}, error) &&
           db::nextGeneratorValue(db, "GEN_TB_MEDECIN_ID", &clinic->medecin, error) &&
           db::exec(db,
                    "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                    "SPECIALITE) VALUES (:code, 'HAMMOUDI', 'KARIM', 'MEDECINE GENERALE')",
                    {{"code", clinic->medecin}}, error) &&
           db::nextGeneratorValue(db, "GEN_TB_CONSULTATION_ID", &clinic->consultation, error) &&
           db::exec(db,
                    "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                    "CODE_MEDECIN, DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:code, "
                    ":patient, :medecin, CURRENT_DATE, 'TOUX')",
                    {{"code", clinic->consultation},
                     {"patient", clinic->patient},
                     {"medecin", clinic->medecin}},
                    error);
}

// Runs the statements in order and stops at the first one that fails, adding its SQL to the error
// text so the failure says which statement it was. An empty list does nothing and returns true.
bool run(const QSqlDatabase& db, const Clinic& clinic, const QStringList& statements,
         QString* error) {
    for (const QString& sql : statements)
        if (!db::exec(db, sql, clinic.params(sql), error)) {
            *error += "\n  " + sql;
            return false;
        }
    return true;
}

// Shorthand for sqlValue so that each single-value read in the tests stays on one line. params
// defaults to none.
QVariant value(const QSqlDatabase& db, const QString& sql, const QVariantMap& params = {}) {
    return sqlValue(db, sql, params);
}

// Row counts of every practice table: what a refused statement must leave as it was.
QMap<QString, int> census(const QSqlDatabase& db) {
    QMap<QString, int> counts;
    QSqlQuery tables(db);
    // RDB$RELATION_NAME is a blank-padded CHAR, hence the TRIM before the name is reused in SQL.
    // TB_INFO_PC is left out because its rows come and go with connections rather than with the
    // statements under test.
    tables.exec("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE RDB$SYSTEM_FLAG = 0 "
                "AND RDB$RELATION_NAME STARTING WITH 'TB_' AND RDB$RELATION_NAME <> 'TB_INFO_PC'");
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        // The name comes from the system table, so it is pasted into the statement; a table name
        // cannot be a bound parameter. QMap keeps the names sorted, so two censuses compare table
        // by table.
        counts[table] = value(db, "SELECT COUNT(*) FROM " + table).toInt();
    }
    return counts;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
private slots:
    void templateOpens();
    void keyIsTheGeneratorsValue_data();
    void keyIsTheGeneratorsValue();
    void keyOmittedComesFromTheGenerator_data();
    void keyOmittedComesFromTheGenerator();
    void patientNumberAndRegistrationDay();
    void age_data();
    void age();
    void workstationRowPerConnection();
    void eventReachesOtherWorkstation_data();
    void eventReachesOtherWorkstation();
    void textWidths_data();
    void textWidths();
    void requiredColumns_data();
    void requiredColumns();
    void refusedDeleteLeavesEverything_data();
    void refusedDeleteLeavesEverything();
    void deleteTakesItsParts_data();
    void deleteTakesItsParts();
};

// The opened template must already hold its reference data; a count of five profiles shows that
// this template, and not an empty database, was opened.
void TestSchema::templateOpens() {
    TestDatabase database;
    QVERIFY(database.isValid());
    auto connection = database.connect("a");
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    QVariant count;
    QVERIFY(db::scalar(connection->handle(), "SELECT COUNT(*) FROM TB_PROFIL", {}, &count));
    QCOMPARE(count.toInt(), 5);
}

// Each row gives a generator, an insert that stores :key plus whatever Clinic names it uses, and a
// count that finds the row by that key.
void TestSchema::keyIsTheGeneratorsValue_data() {
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("find");

    QTest::newRow("consultation")
        << "GEN_TB_CONSULTATION_ID"
        << "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, MOTIFS_CONSULTATION) "
           "VALUES (:key, 'FIEVRE')"
        << "SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_CONSULTATION = :key";
    QTest::newRow("prescription")
        << "GEN_TB_ORDONNANCE_ID"
        << "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, CODE_CONSULTATION) "
           "VALUES (:key, :medecin, :consultation)"
        << "SELECT COUNT(*) FROM TB_ORDONNANCE WHERE CODE_ORDONNANCE = :key";
    QTest::newRow("appointment")
        << "GEN_TB_RDV_ID"
        << "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, CODE_CONSULTATION, "
           "DATE_RDV) VALUES (:key, :patient, :medecin, :consultation, CURRENT_DATE)"
        << "SELECT COUNT(*) FROM TB_RDV WHERE CODE_RDV = :key";
    QTest::newRow("analysis")
        << "GEN_TB_ANALYSES_ID"
        << "INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION) "
           "VALUES (:key, :consultation, 'FNS')"
        << "SELECT COUNT(*) FROM TB_ANALYSES WHERE CODE_ANALYSE = :key";
    QTest::newRow("waiting room")
        << "GEN_TB_SALLE_ATTENTE_ID"
        << "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT) VALUES (:key, 'BENALI')"
        << "SELECT COUNT(*) FROM TB_SALLE_ATTENTE WHERE CODE = :key";
    QTest::newRow("payment follow-up")
        << "GEN_TB_SUIVI_REG_ID"
        << "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION) "
           "VALUES (:key, :consultation)"
        << "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE CODE_SUIVI_REG = :key";
    QTest::newRow("invoice line")
        << "GEN_TB_REGLEMENT_ID"
        << "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, DESIGNATION, MONTANT_REGLE) "
           "VALUES (:key, 'AUSCULTATION', 1500)"
        << "SELECT COUNT(*) FROM TB_REGLEMENT WHERE CODE_REGLEMENT = :key";
    QTest::newRow("doctor")
        << "GEN_TB_MEDECIN_ID"
        << "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
           "VALUES (:key, 'LEMAIRE', 'CLAIRE', 'PEDIATRIE')"
        << "SELECT COUNT(*) FROM TB_MEDECIN WHERE CODE_MEDECIN = :key";
    // Positional insert: the values must follow the column order of TB_UTILISATEURS, with the key
    // first.
    QTest::newRow("user") << "GEN_TB_UTILISATEURS_ID"
                          << "INSERT INTO TB_UTILISATEURS VALUES (:key, 'SECRETAIRE', 'x', 5)"
                          << "SELECT COUNT(*) FROM TB_UTILISATEURS WHERE CODE_UTILISATEUR = :key";
    QTest::newRow("settled invoice")
        << "GEN_TB_FACTURE_REGLEE_ID"
        << "INSERT INTO TB_FACTURE_REGLEE (CODE_FACTURE, CODE_PATIENT) VALUES (:key, :patient)"
        << "SELECT COUNT(*) FROM TB_FACTURE_REGLEE WHERE CODE_FACTURE = :key";
}

// The program reads the next value and stores the row under it; nothing in the database may
// take a second value or put another key in its place.
void TestSchema::keyIsTheGeneratorsValue() {
    QFETCH(QString, generator);
    QFETCH(QString, insert);
    QFETCH(QString, find);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    // GEN_ID with an increment of 0 reads the generator's current value without moving it.
    const QString current = QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator);

    const qint64 before = value(db, current).toLongLong();
    qint64 key = 0;
    // nextGeneratorValue must advance the generator by exactly one, e.g. from 41 to 42.
    QVERIFY(db::nextGeneratorValue(db, generator, &key));
    QCOMPARE(key, before + 1);
    QVariantMap params = clinic.params(insert);
    params.insert("key", key);
    QVERIFY2(db::exec(db, insert, params, &error), qPrintable(error));

    // After the insert the generator must still read the key itself, so no trigger drew a second
    // value while storing the row.
    QCOMPARE(value(db, current).toLongLong(), key);
    // Exactly one row under the key shows that the row was stored under the program's value and
    // not under a value put in its place.
    QCOMPARE(value(db, find, {{"key", key}}).toInt(), 1);
}

void TestSchema::keyOmittedComesFromTheGenerator_data() {
    QTest::addColumn<QString>("generator");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("last");

    QTest::newRow("doctor") << "GEN_TB_MEDECIN_ID"
                            << "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
                               "VALUES ('LEMAIRE', 'CLAIRE', 'PEDIATRIE')"
                            << "SELECT MAX(CODE_MEDECIN) FROM TB_MEDECIN";
    QTest::newRow("prescription line")
        << "GEN_TB_LISTE_MEDICAMENT_ID"
        << "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, POSOLOGIE) "
           "VALUES (1, 'DOLIPRANE 1000 MG', '1 CP 3 FOIS PAR JOUR')"
        << "SELECT MAX(CODE_LIGNE) FROM TB_LISTE_MEDICAMENT";
    QTest::newRow("settled invoice") << "GEN_TB_FACTURE_REGLEE_ID"
                                     << "INSERT INTO TB_FACTURE_REGLEE (MONTANT) VALUES (1500)"
                                     << "SELECT MAX(CODE_FACTURE) FROM TB_FACTURE_REGLEE";
}

// The doctors window, the prescription editor's lines and the settled invoices store rows
// without a key; the database gives it.
void TestSchema::keyOmittedComesFromTheGenerator() {
    QFETCH(QString, generator);
    QFETCH(QString, insert);
    QFETCH(QString, last);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    // Prescription 1 must exist before the prescription-line row can point to it with
    // CODE_ORDONNANCE = 1.
    VERIFY_SQL(db, "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN) VALUES (1, :m)",
               {"m", clinic.medecin});

    // Two inserts with no key. Each must succeed on its own, so each row must have been given a
    // key by the database.
    VERIFY_SQL(db, insert);
    VERIFY_SQL(db, insert);
    const qint64 current =
        value(db, QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(generator))
            .toLongLong();
    // The largest stored key equals the generator's current value, so the last insert took its key
    // from that generator. A null key would read as 0 and fail here.
    QCOMPARE(value(db, last).toLongLong(), current);
}

// The patient file derives the next code from the last patient in CODE_PATIENT_INT order, so
// the number must grow with every registration, even past a deleted patient.
void TestSchema::patientNumberAndRegistrationDay() {
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    const QString insert = "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
                           "SEXE, DATE_NAISSANCE) VALUES (:code, 'SAIDI', 'OMAR', 'MASCULIN', "
                           "DATE '1975-01-31')";
    const QString number = "SELECT CODE_PATIENT_INT FROM TB_PATIENT WHERE CODE_PATIENT = :code";
    // Two registrations in a row: the second must get a larger CODE_PATIENT_INT than the first.
    VERIFY_SQL(db, insert, {"code", "1/2026"});
    VERIFY_SQL(db, insert, {"code", "2/2026"});
    const int first = value(db, number, {{"code", "1/2026"}}).toInt();
    const int second = value(db, number, {{"code", "2/2026"}}).toInt();
    QVERIFY2(second > first, qPrintable(QStringLiteral("%1 then %2").arg(first).arg(second)));

    // Deleting the last patient and registering the same code again must still give a number above
    // the deleted one's. A number derived from the remaining rows would hand out the old value
    // again.
    VERIFY_SQL(db, "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '2/2026'");
    VERIFY_SQL(db, insert, {"code", "2/2026"});
    QVERIFY(value(db, number, {{"code", "2/2026"}}).toInt() > second);

    // The server's day, which is this machine's: embedded, or the server on 127.0.0.1.
    QCOMPARE(value(db, "SELECT COUNT(*) FROM TB_PATIENT WHERE DATE_ENREGISTREMENT = :today",
                   {{"today", QDate::currentDate()}})
                 .toInt(),
             2);
}

void TestSchema::age_data() {
    QTest::addColumn<QDate>("born");
    QTest::addColumn<int>("age");
    const QDate today = QDate::currentDate();
    // AGE is computed by the database from DATE_NAISSANCE. Each row places the birthday one day
    // around today, in full years.
    QTest::newRow("birthday today") << today.addYears(-40) << 40;
    // Born 40 years before tomorrow: the 40th birthday has not come yet, so the age is 39.
    QTest::newRow("birthday tomorrow") << today.addDays(1).addYears(-40) << 39;
    QTest::newRow("birthday yesterday") << today.addDays(-1).addYears(-40) << 40;
    QTest::newRow("born today") << today << 0;
    // A first birthday tomorrow still counts as 0 full years.
    QTest::newRow("first birthday tomorrow") << today.addDays(1).addYears(-1) << 0;
}

void TestSchema::age() {
    QFETCH(QDate, born);
    QFETCH(int, age);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    VERIFY_SQL(db,
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES ('1/2026', 'KACI', 'LINA', 'FEMININ', :born)",
               {"born", born});
    // The inserted patient is the only row, so the bare SELECT reads its AGE.
    const QVariant stored = value(db, "SELECT AGE FROM TB_PATIENT");
    QCOMPARE(stored.toInt(), age);
}

// The login finds its own TB_INFO_PC row through the context variable; the row lives as long
// as its connection.
void TestSchema::workstationRowPerConnection() {
    TestDatabase database;
    auto first = database.connect("first");
    auto second = database.connect("second");
    QVERIFY(first->isOpen() && second->isOpen());
    // Each connection stores its own TB_INFO_PC id in this USER_SESSION context variable. Two
    // connections must see two different non-null ids.
    const QString own = "SELECT RDB$GET_CONTEXT('USER_SESSION', 'VALEUR') FROM RDB$DATABASE";
    const QVariant firstId = value(first->handle(), own);
    const QVariant secondId = value(second->handle(), own);
    QVERIFY(!firstId.isNull() && !secondId.isNull());
    QVERIFY(firstId.toLongLong() != secondId.toLongLong());

    const QString rowsOf = "SELECT COUNT(*) FROM TB_INFO_PC WHERE ID = :id";
    // With both connections open, the table holds exactly two rows, and the second connection's
    // row is visible from the first.
    QCOMPARE(value(first->handle(), "SELECT COUNT(*) FROM TB_INFO_PC").toInt(), 2);
    QCOMPARE(value(first->handle(), rowsOf, {{"id", secondId.toLongLong()}}).toInt(), 1);

    // The second connection finds its own row only through its context variable. The first
    // connection then reads the new user name from that row.
    VERIFY_SQL(second->handle(), "UPDATE TB_INFO_PC SET UTILISATEUR = 'SECRETAIRE' "
                                 "WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')");
    QCOMPARE(value(first->handle(), "SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = :id",
                   {{"id", secondId.toLongLong()}})
                 .toString(),
             QString("SECRETAIRE"));

    // Closing a connection must remove its row and leave the other connection's row alone.
    second->close();
    QCOMPARE(value(first->handle(), rowsOf, {{"id", secondId.toLongLong()}}).toInt(), 0);
    QCOMPARE(value(first->handle(), rowsOf, {{"id", firstId.toLongLong()}}).toInt(), 1);
}

void TestSchema::eventReachesOtherWorkstation_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("change");
    QTest::addColumn<QString>("event");

    // Shared by the rows where a payment follow-up must exist first, or is the change itself.
    const QString suivi =
        "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION) VALUES (1, :consultation)";
    QTest::newRow("patient added")
        << QStringList{}
        << QStringList{"INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                       "DATE_NAISSANCE) VALUES ('2/2026', 'TOUATI', 'ALI', 'MASCULIN', "
                       "DATE '1990-03-03')"}
        << "PATIENT";
    QTest::newRow("patient changed")
        << QStringList{}
        << QStringList{"UPDATE TB_PATIENT SET ADRESSE = 'ORAN' WHERE CODE_PATIENT = :patient"}
        << "PATIENT";
    // The patient to delete is inserted beforehand, so the change is the delete alone.
    QTest::newRow("patient deleted")
        << QStringList{"INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                       "DATE_NAISSANCE) VALUES ('2/2026', 'TOUATI', 'ALI', 'MASCULIN', "
                       "DATE '1990-03-03')"}
        << QStringList{"DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '2/2026'"} << "PATIENT";
    // The key is drawn inside the statement itself, so no :key parameter is needed.
    QTest::newRow("consultation added")
        << QStringList{}
        << QStringList{"INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                       "MOTIFS_CONSULTATION) VALUES (GEN_ID(GEN_TB_CONSULTATION_ID, 1), "
                       ":patient, 'CONTROLE')"}
        << "CONSULTATION";
    QTest::newRow("consultation changed")
        << QStringList{}
        << QStringList{"UPDATE TB_CONSULTATION SET DIAGNOSTIC_MEDICAL = 'ANGINE' "
                       "WHERE CODE_CONSULTATION = :consultation"}
        << "CONSULTATION";
    QTest::newRow("analysis added")
        << QStringList{}
        << QStringList{"INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION) "
                       "VALUES (1, :consultation, 'FNS')"}
        << "ANALYSES";
    QTest::newRow("analysis deleted")
        << QStringList{"INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION) "
                       "VALUES (1, :consultation, 'FNS')"}
        << QStringList{"DELETE FROM TB_ANALYSES"} << "ANALYSES";
    QTest::newRow("settled invoice added")
        << QStringList{}
        << QStringList{"INSERT INTO TB_FACTURE_REGLEE (CODE_PATIENT, CODE_CONSULTATION) "
                       "VALUES (:patient, :consultation)"}
        << "FACTURE";
    QTest::newRow("payment follow-up added") << QStringList{} << QStringList{suivi} << "FACTURE";
    QTest::newRow("payment follow-up changed")
        << QStringList{suivi} << QStringList{"UPDATE TB_SUIVI_REG SET VERSEMENT = 1500"}
        << "FACTURE";
    // The invoice line points to follow-up 1, which the before statement creates.
    QTest::newRow("invoice line added")
        << QStringList{suivi}
        << QStringList{"INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION, "
                       "MONTANT_REGLE) VALUES (1, 1, 'ECHO', 3000)"}
        << "FACTURE";
    const QString entry = "INSERT INTO TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, "
                          "PRENOM_PATIENT, JOUR_VISITE) VALUES (1, :patient, 'A', 'B', "
                          "CURRENT_DATE)";
    QTest::newRow("waiting-room entry added")
        << QStringList{} << QStringList{entry} << "SALLE_ATTENTE";
    QTest::newRow("waiting-room entry examined")
        << QStringList{entry} << QStringList{"UPDATE TB_SALLE_ATTENTE SET EXAMEN = 1"}
        << "SALLE_ATTENTE";
    QTest::newRow("waiting room purged")
        << QStringList{entry} << QStringList{"DELETE FROM TB_SALLE_ATTENTE"} << "SALLE_ATTENTE";
}

// One workstation changes a table; another, listening to every event, hears that
// table's event and no other.
void TestSchema::eventReachesOtherWorkstation() {
    QFETCH(QStringList, before);
    QFETCH(QStringList, change);
    QFETCH(QString, event);
    // The test runs against the server mode of TestDatabase, with two separate connections: one
    // writes and one listens.
    TestDatabase database(TestDatabase::Server);
    auto writer = database.connect("writer");
    auto listener = database.connect("listener");
    QVERIFY2(writer->isOpen() && listener->isOpen(), qPrintable(writer->lastError()));
    Clinic clinic;
    QString error;
    QVERIFY2(seed(writer->handle(), &clinic, &error), qPrintable(error));
    QVERIFY2(run(writer->handle(), clinic, before, &error), qPrintable(error));

    QSqlDriver* driver = listener->handle().driver();
    // Records every notification the listener's driver emits. Argument 0 of each recorded call is
    // the event name.
    QSignalSpy heard(driver,
                     qOverload<const QString&, QSqlDriver::NotificationSource, const QVariant&>(
                         &QSqlDriver::notification));
    // Kept in alphabetical order, because names() returns a sorted list and is compared with this
    // one as a whole.
    const QStringList all{"ANALYSES", "CONSULTATION", "FACTURE", "PATIENT", "SALLE_ATTENTE"};
    for (const QString& name : all)
        QVERIFY(driver->subscribeToNotification(name));
    // The distinct event names heard so far, sorted. Repeats of the same event collapse into one
    // entry.
    auto names = [&heard] {
        QStringList names;
        for (const QList<QVariant>& call : heard)
            names << call.at(0).toString();
        names.removeDuplicates();
        names.sort();
        return names;
    };
    // The driver drops the first callback of every subscription, and with it the first post
    // when Firebird has not sent one of its own yet: post until each subscription is live.
    for (int round = 0; round < 50 && names() != all; ++round) {
        VERIFY_SQL(writer->handle(), "EXECUTE BLOCK AS BEGIN POST_EVENT 'PATIENT'; "
                                     "POST_EVENT 'CONSULTATION'; POST_EVENT 'ANALYSES'; "
                                     "POST_EVENT 'FACTURE'; POST_EVENT 'SALLE_ATTENTE'; END");
        QTest::qWait(100);
    }
    QCOMPARE(names(), all);
    // The priming posts are forgotten, so only the change can put names in the spy from here on.
    heard.clear();

    QVERIFY2(run(writer->handle(), clinic, change, &error), qPrintable(error));
    // Waits up to five seconds for the expected event. The 300 ms pause that follows gives other
    // events time to arrive, so that hearing only this one event means something.
    QTRY_VERIFY_WITH_TIMEOUT(names().contains(event), 5000);
    QTest::qWait(300);
    QCOMPARE(names(), QStringList{event});
}

void TestSchema::textWidths_data() {
    QTest::addColumn<QString>("store");
    QTest::addColumn<QString>("find");
    QTest::addColumn<QString>("whole");

    const QString patient = "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
                            "SEXE, DATE_NAISSANCE, %1) VALUES (:key, 'A', 'B', 'FEMININ', "
                            "DATE '2001-01-01', :text)";
    // One character repeated to the column's width, e.g. accented(30) is thirty É, sixty bytes in
    // UTF-8, so a width counted in bytes would refuse it.
    auto accented = [](int width) { return QString(width, QChar(0x00C9)); }; // É: two bytes
    QTest::newRow("title ENFANT") << patient.arg("CIVILITE")
                                  << "SELECT COUNT(*) FROM TB_PATIENT WHERE CIVILITE = :text"
                                  << "ENFANT";
    QTest::newRow("patient code")
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
           "DATE_NAISSANCE) VALUES (:text, 'A', 'B', 'FEMININ', DATE '2001-01-01')"
        << "SELECT COUNT(*) FROM TB_PATIENT WHERE CODE_PATIENT = :text"
        << "9999/2026";
    QTest::newRow("last name")
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
           "DATE_NAISSANCE) VALUES (:key, :text, 'B', 'FEMININ', DATE '2001-01-01')"
        << "SELECT COUNT(*) FROM TB_PATIENT WHERE NOM_PATIENT = :text" << accented(30);
    QTest::newRow("first name")
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
           "DATE_NAISSANCE) VALUES (:key, 'A', :text, 'FEMININ', DATE '2001-01-01')"
        << "SELECT COUNT(*) FROM TB_PATIENT WHERE PRENOM_PATIENT = :text" << accented(50);
    QTest::newRow("social security")
        << patient.arg("NUM_SECURITE_SOCIAL")
        << "SELECT COUNT(*) FROM TB_PATIENT WHERE NUM_SECURITE_SOCIAL = :text"
        << "180516260012";
    QTest::newRow("waiting room first name")
        << "INSERT INTO TB_SALLE_ATTENTE (CODE, PRENOM_PATIENT) "
           "VALUES (GEN_ID(GEN_TB_SALLE_ATTENTE_ID, 1), :text)"
        << "SELECT COUNT(*) FROM TB_SALLE_ATTENTE WHERE PRENOM_PATIENT = :text" << accented(50);
    // A last name, a blank and a first name.
    QTest::newRow("next patient") << "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES (:text)"
                                  << "SELECT COUNT(*) FROM TB_TMP_ATTENTE WHERE NOM_PRENOM = :text"
                                  << accented(30) + ' ' + accented(50);
    QTest::newRow("medicine") << "INSERT INTO TB_DCI (NOM_COMMERCIAL) VALUES (:text)"
                              << "SELECT COUNT(*) FROM TB_DCI WHERE NOM_COMMERCIAL = :text"
                              << accented(90);
    QTest::newRow("prescribed medicine")
        << "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, POSOLOGIE) "
           "VALUES (1, :text, '1 CP')"
        << "SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = :text" << accented(90);
    QTest::newRow("appointment note")
        << "INSERT INTO TB_RDV (CODE_RDV, CODE_MEDECIN, CODE_CONSULTATION, NOTE) "
           "VALUES (GEN_ID(GEN_TB_RDV_ID, 1), :medecin, :consultation, :text)"
        << "SELECT COUNT(*) FROM TB_RDV WHERE NOTE = :text" << accented(99);
    // Positional insert into TB_UTILISATEURS: the key, the user name under test, an empty third
    // value and 5.
    QTest::newRow("user name")
        << "INSERT INTO TB_UTILISATEURS VALUES (GEN_ID(GEN_TB_UTILISATEURS_ID, 1), :text, '', 5)"
        << "SELECT COUNT(*) FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :text" << accented(30);
    // Updates the row of this connection, found through its context variable, rather than
    // inserting a new one.
    QTest::newRow("workstation user")
        << "UPDATE TB_INFO_PC SET UTILISATEUR = :text "
           "WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')"
        << "SELECT COUNT(*) FROM TB_INFO_PC WHERE UTILISATEUR = :text" << accented(30);
}

// A text as wide as its column is stored whole, in characters; one more character is
// refused with Firebird's own words, not cut.
void TestSchema::textWidths() {
    QFETCH(QString, store);
    QFETCH(QString, find);
    QFETCH(QString, whole);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    // Prescription 1 is needed by the prescribed-medicine row; the other rows ignore it.
    VERIFY_SQL(db, "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN) VALUES (1, :m)",
               {"m", clinic.medecin});

    // Only the Clinic names the statement uses are bound, plus key and text. Statements without
    // :key or :text just leave those unused.
    QVariantMap params = clinic.params(store);
    params.insert("key", "2/2026");
    params.insert("text", whole);
    QVERIFY2(db::exec(db, store, params, &error), qPrintable(error));
    QCOMPARE(value(db, find, {{"text", whole}}).toInt(), 1);

    // A new patient code, so that the refusal can only come from the width and not from a clash
    // with "2/2026".
    params.insert("key", "3/2026");
    params.insert("text", whole + 'X');
    QVERIFY(!db::exec(db, store, params, &error));
    QVERIFY2(error.contains("string right truncation"), qPrintable(error));
    // The refused statement must leave the whole-width row alone, still found once.
    QCOMPARE(value(db, find, {{"text", whole}}).toInt(), 1);
}

void TestSchema::requiredColumns_data() {
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("columns");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<QString>("omitted");

    // Column names and their values are parallel lists; each data row drops one column at the same
    // index from both.
    const QStringList patient{"CODE_PATIENT", "NOM_PATIENT", "PRENOM_PATIENT", "SEXE",
                              "DATE_NAISSANCE"};
    const QStringList patientValues{"'2/2026'", "'A'", "'B'", "'MASCULIN'", "DATE '2000-01-01'"};
    for (const QString& column : patient)
        QTest::addRow("TB_PATIENT.%s", qPrintable(column))
            << "TB_PATIENT" << patient << patientValues << column;

    const QStringList doctor{"CODE_MEDECIN", "NOM_MEDECIN", "PRENOM_MEDECIN", "SPECIALITE"};
    const QStringList doctorValues{"99", "'A'", "'B'", "'PEDIATRIE'"};
    // CODE_MEDECIN is skipped, since a doctor stored without a key gets one from the generator.
    for (const QString& column : doctor.mid(1))
        QTest::addRow("TB_MEDECIN.%s", qPrintable(column))
            << "TB_MEDECIN" << doctor << doctorValues << column;

    QTest::newRow("TB_CONSULTATION.MOTIFS_CONSULTATION")
        << "TB_CONSULTATION" << QStringList{"CODE_CONSULTATION", "MOTIFS_CONSULTATION"}
        << QStringList{"99", "'TOUX'"} << "MOTIFS_CONSULTATION";
    QTest::newRow("TB_ORDONNANCE.CODE_MEDECIN")
        << "TB_ORDONNANCE" << QStringList{"CODE_ORDONNANCE", "CODE_MEDECIN"}
        << QStringList{"99", ":medecin"} << "CODE_MEDECIN";

    const QStringList line{"CODE_ORDONNANCE", "NOM_MEDICAMENT", "POSOLOGIE"};
    const QStringList lineValues{"1", "'DOLIPRANE 1000 MG'", "'1 CP'"};
    for (const QString& column : line)
        QTest::addRow("TB_LISTE_MEDICAMENT.%s", qPrintable(column))
            << "TB_LISTE_MEDICAMENT" << line << lineValues << column;

    const QStringList rdv{"CODE_RDV", "CODE_MEDECIN", "CODE_CONSULTATION"};
    const QStringList rdvValues{"99", ":medecin", ":consultation"};
    // CODE_RDV is skipped; only the doctor and the consultation are tested as required.
    for (const QString& column : rdv.mid(1))
        QTest::addRow("TB_RDV.%s", qPrintable(column)) << "TB_RDV" << rdv << rdvValues << column;

    QTest::newRow("TB_SUIVI_REG.CODE_CONSULTATION")
        << "TB_SUIVI_REG" << QStringList{"CODE_SUIVI_REG", "CODE_CONSULTATION"}
        << QStringList{"99", ":consultation"} << "CODE_CONSULTATION";
    QTest::newRow("TB_UTILISATEURS.NOM_UTILISATEUR")
        << "TB_UTILISATEURS" << QStringList{"CODE_UTILISATEUR", "NOM_UTILISATEUR"}
        << QStringList{"99", "'DOCTEUR'"} << "NOM_UTILISATEUR";
    // Both columns of the user-to-profile link are required, with user 1 and profile 1 as the
    // values.
    const QStringList link{"CODE_UTILISATEUR", "CODE_PROFIL"};
    for (const QString& column : link)
        QTest::addRow("TB_UTILISATEUR_PROFIL.%s", qPrintable(column))
            << "TB_UTILISATEUR_PROFIL" << link << QStringList{"1", "1"} << column;
}

// Without the required column the row is refused in Firebird's words, which name the column;
// with it the same row is stored, so the refusal was that column's.
void TestSchema::requiredColumns() {
    QFETCH(QString, table);
    QFETCH(QStringList, columns);
    QFETCH(QStringList, values);
    QFETCH(QString, omitted);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    VERIFY_SQL(db, "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN) VALUES (1, :m)",
               {"m", clinic.medecin});
    // Builds the INSERT from the given column list and expression list and binds the Clinic names
    // it mentions, such as :medecin. The result of db::exec says whether the row was stored.
    auto insert = [&](const QStringList& names, const QStringList& expressions) {
        const QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, names.join(", "), expressions.join(", "));
        return db::exec(db, sql, clinic.params(sql), &error);
    };

    QStringList without = columns;
    QStringList withoutValues = values;
    // The omitted column and its value are removed at the same index, so the remaining names and
    // values stay paired.
    const int at = columns.indexOf(omitted);
    without.removeAt(at);
    withoutValues.removeAt(at);
    // The row count is taken before the refused insert, to show that the insert stored nothing.
    const int rows = value(db, "SELECT COUNT(*) FROM " + table).toInt();
    QVERIFY(!insert(without, withoutValues));
    QVERIFY2(error.contains("validation error") && error.contains(omitted), qPrintable(error));
    QCOMPARE(value(db, "SELECT COUNT(*) FROM " + table).toInt(), rows);

    // The full column list must then be stored, so the earlier refusal came from the missing
    // column and from nothing else in the row.
    QVERIFY2(insert(columns, values), qPrintable(error));
}

void TestSchema::refusedDeleteLeavesEverything_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("remove");

    // The seeded patient already has the seeded consultation, so no before statements are needed.
    QTest::newRow("patient with a consultation")
        << QStringList{} << "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = :patient";
    const QString consultation = "DELETE FROM TB_CONSULTATION WHERE CODE_CONSULTATION = "
                                 ":consultation";
    QTest::newRow("consultation with a prescription")
        << QStringList{"INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, "
                       "CODE_CONSULTATION) VALUES (1, :medecin, :consultation)",
                       "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, "
                       "POSOLOGIE) VALUES (1, 'CLAMOXYL 1 G', '1 CP MATIN ET SOIR')"}
        << consultation;
    QTest::newRow("consultation with an analysis")
        << QStringList{"INSERT INTO TB_ANALYSES (CODE_ANALYSE, CODE_CONSULTATION, DESIGNATION) "
                       "VALUES (1, :consultation, 'FNS')"}
        << consultation;
    QTest::newRow("consultation with an appointment")
        << QStringList{"INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, "
                       "CODE_CONSULTATION, DATE_RDV) VALUES (1, :patient, :medecin, "
                       ":consultation, CURRENT_DATE)"}
        << consultation;
    QTest::newRow("consultation with a bill")
        << QStringList{"INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, "
                       "CODE_PATIENT, TOTAL, VERSEMENT, SOLDE) VALUES (1, :consultation, "
                       ":patient, 1500, 1000, -500)",
                       "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION, "
                       "MONTANT_REGLE) VALUES (1, 1, 'AUSCULTATION', 1500)"}
        << consultation;
    QTest::newRow("consultation with a settled invoice")
        << QStringList{"INSERT INTO TB_FACTURE_REGLEE (CODE_PATIENT, CODE_CONSULTATION) "
                       "VALUES (:patient, :consultation)"}
        << consultation;
    QTest::newRow("doctor with a consultation")
        << QStringList{} << "DELETE FROM TB_MEDECIN WHERE CODE_MEDECIN = :medecin";
    // Doctor 99 has no consultation; only a prescription holds it, so the prescription alone must
    // block the delete.
    QTest::newRow("doctor with a prescription only")
        << QStringList{"INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                       "SPECIALITE) VALUES (99, 'LEMAIRE', 'CLAIRE', 'PEDIATRIE')",
                       "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, "
                       "CODE_CONSULTATION) VALUES (1, 99, :consultation)"}
        << "DELETE FROM TB_MEDECIN WHERE CODE_MEDECIN = 99";
    // Relies on a profile of the template that already has a user.
    QTest::newRow("profile with a user")
        << QStringList{} << "DELETE FROM TB_PROFIL WHERE NOM_PROFIL = 'ADMINISTRATEUR'";
}

// A clinical or financial record of its own keeps what it hangs on: the delete is refused
// with Firebird's words and every table keeps every row.
void TestSchema::refusedDeleteLeavesEverything() {
    QFETCH(QStringList, before);
    QFETCH(QString, remove);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    QVERIFY2(run(db, clinic, before, &error), qPrintable(error));

    // Counts every practice table before the delete, then compares the whole map afterwards, so a
    // partial cascade in any table would show.
    const QMap<QString, int> counts = census(db);
    QVERIFY(!run(db, clinic, {remove}, &error));
    QVERIFY2(error.contains("FOREIGN KEY"), qPrintable(error));
    QCOMPARE(census(db), counts);
}

void TestSchema::deleteTakesItsParts_data() {
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QVariant>("expected");

    // Two prescriptions: the first has two lines and the second has one. Deleting prescription 1
    // must take exactly its two lines.
    const QStringList prescriptions{
        "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, CODE_CONSULTATION) "
        "VALUES (1, :medecin, :consultation)",
        "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, CODE_CONSULTATION) "
        "VALUES (2, :medecin, :consultation)",
        "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, POSOLOGIE) "
        "VALUES (1, 'CLAMOXYL 1 G', '1 CP MATIN ET SOIR')",
        "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, POSOLOGIE) "
        "VALUES (1, 'DOLIPRANE 1000 MG', '1 CP 3 FOIS PAR JOUR')",
        "INSERT INTO TB_LISTE_MEDICAMENT (CODE_ORDONNANCE, NOM_MEDICAMENT, POSOLOGIE) "
        "VALUES (2, 'AMLOR 5 MG', '1 CP LE MATIN')"};
    // LIST joins the remaining names. With a single line left, the result is just "AMLOR 5 MG".
    QTest::newRow("prescription takes its lines")
        << prescriptions << "DELETE FROM TB_ORDONNANCE WHERE CODE_ORDONNANCE = 1"
        << "SELECT LIST(NOM_MEDICAMENT) FROM TB_LISTE_MEDICAMENT" << QVariant("AMLOR 5 MG");

    const QStringList bills{
        "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION) VALUES (1, :consultation)",
        "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION) VALUES (2, :consultation)",
        "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION) "
        "VALUES (1, 1, 'AUSCULTATION')",
        "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION) "
        "VALUES (2, 1, 'ECHO')",
        "INSERT INTO TB_REGLEMENT (CODE_REGLEMENT, CODE_SUIVI_REG, DESIGNATION) "
        "VALUES (3, 2, 'RADIO')"};
    QTest::newRow("payment follow-up takes its invoice lines")
        << bills << "DELETE FROM TB_SUIVI_REG WHERE CODE_SUIVI_REG = 1"
        << "SELECT LIST(DESIGNATION) FROM TB_REGLEMENT" << QVariant("RADIO");

    // The entry stays and its CODE_PATIENT becomes null. COALESCE turns that null into '-', since
    // any null in a || chain would make the whole text null. EXAMEN, which the insert never set,
    // reads -1, so the expected text is "TOUATI ALI - -1".
    QTest::newRow("patient leaves its waiting-room entry, untied")
        << QStringList{"INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                       "DATE_NAISSANCE) VALUES ('2/2026', 'TOUATI', 'ALI', 'MASCULIN', "
                       "DATE '1990-03-03')",
                       "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, "
                       "CODE_PATIENT, JOUR_VISITE) VALUES (1, 'TOUATI', 'ALI', '2/2026', "
                       "CURRENT_DATE)"}
        << "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '2/2026'"
        << "SELECT NOM_PATIENT || ' ' || PRENOM_PATIENT || ' ' || COALESCE(CODE_PATIENT, '-') "
           "|| ' ' || EXAMEN FROM TB_SALLE_ATTENTE"
        << QVariant("TOUATI ALI - -1");

    // The user's link to profile 5 must go with the user, leaving no link rows for user 99.
    QTest::newRow("user takes its profile links")
        << QStringList{"INSERT INTO TB_UTILISATEURS VALUES (99, 'SECRETAIRE', '', 5)",
                       "INSERT INTO TB_UTILISATEUR_PROFIL VALUES (99, 5)"}
        << "DELETE FROM TB_UTILISATEURS WHERE CODE_UTILISATEUR = 99"
        << "SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL WHERE CODE_UTILISATEUR = 99" << QVariant(0);
}

// What is part of the deleted row goes with it; what is not stays.
void TestSchema::deleteTakesItsParts() {
    QFETCH(QStringList, before);
    QFETCH(QString, remove);
    QFETCH(QString, check);
    QFETCH(QVariant, expected);
    TestDatabase database;
    auto connection = database.connect("a");
    const QSqlDatabase db = connection->handle();
    Clinic clinic;
    QString error;
    QVERIFY2(seed(db, &clinic, &error), qPrintable(error));
    QVERIFY2(run(db, clinic, before, &error), qPrintable(error));

    QVERIFY2(run(db, clinic, {remove}, &error), qPrintable(error));
    // Compared as text, so a count such as 0 and a joined list of names can share the expected
    // column.
    QCOMPARE(value(db, check).toString(), expected.toString());
}

VIREON_TEST_MAIN(TestSchema)
#include "tst_schema.moc"
