/*
 * Exercises the access journal of a TestDatabase built anew in init, which also seeds two
 * patients, a doctor, a consultation, a bill and a prescription for later statements to change.
 * Most tests note the highest journal code with lastCode, run a statement or a JournalQueries
 * call, then read back only the rows above that mark with rowsAfter, so the seed's own journal
 * rows never get in the way. JournalQueries keeps a list of waiting reports outside any one
 * connection, so init and cleanup both empty it. addEvent writes dated rows straight into the
 * journal for the filter tests, inside the one transaction the journal's writer mark needs.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/JournalQueries.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "db/Sql.h"

#include <QSqlQuery>

// The access journal on a practice database: what the triggers write for a change, what the
// program reports through the procedure (and keeps when it cannot), who can touch the rows,
// and the window's filters.
class TestJournalQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void changeLeavesItsColumnsOldAndNew_data();
    void changeLeavesItsColumnsOldAndNew();
    void embeddedUserIsTheLoggedInOne();
    void reportWaitsForTheNextSuccess();
    void nobodyRewritesTheJournal_data();
    void nobodyRewritesTheJournal();
    void filtersListTheirEventsNewestFirst_data();
    void filtersListTheirEventsNewestFirst();
    void patientTrailOldestFirst();

private:
    // One journal row as rowsAfter reads it, every column turned to a string, so a NULL column
    // compares equal to an empty QString.
    struct Row {
        QString user;
        QString profile;
        QString nature;
        QString table;
        QString key;
        QString patient;
        QString detail;
    };
    // Rows whose code is above the given one, in code order, which is the order they were written.
    std::vector<Row> rowsAfter(qint64 code);
    // The mark taken before a statement runs: the highest code so far, or 0 when the journal is
    // empty.
    qint64 lastCode();
    void addEvent(const QString& when, const QString& user, const QString& nature,
                  const QString& patient, const QString& key);

    // Owns the database file; connection_ points into it, so cleanup resets the connection first.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestJournalQueries::init() {
    // Cleared before the database exists, so a report queued by an earlier test is never replayed
    // into this one.
    JournalQueries::forgetWaiting();
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("journal");
    QVERIFY(connection_->isOpen());
    const QSqlDatabase sql = connection_->handle();
    // 1/2026 carries the consultation, bill and prescription below; 2/2026 has no other row and
    // serves where a patient with nothing else attached is wanted.
    for (auto [code, nom] : {std::pair{"1/2026", "DUPONT"}, std::pair{"2/2026", "MARTIN"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, 'JEAN', 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", nom});
    VERIFY_SQL(sql, "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                    "SPECIALITE) VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')");
    // Consultation 1 ties the bill and the prescription to patient 1/2026; the prescription's own
    // insert names no patient, so its journal row can only find one through CODE_CONSULTATION.
    VERIFY_SQL(sql, "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                    "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 'CONTROLE')");
    VERIFY_SQL(sql, "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
                    "TOTAL, VERSEMENT) VALUES (1, 1, '1/2026', 1500, 0)");
    VERIFY_SQL(sql, "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, "
                    "CODE_CONSULTATION) VALUES (1, 1, 1)");
}

void TestJournalQueries::cleanup() {
    // Emptied again after the test, in case the test itself left reports waiting.
    JournalQueries::forgetWaiting();
    // Connection released before the database it belongs to.
    connection_.reset();
    database_.reset();
}

qint64 TestJournalQueries::lastCode() {
    // COALESCE turns the NULL that MAX gives on an empty journal into 0, so every later row counts
    // as "after".
    return sqlValue(connection_->handle(), "SELECT COALESCE(MAX(CODE_JOURNAL), 0) FROM TB_JOURNAL")
        .toLongLong();
}

std::vector<TestJournalQueries::Row> TestJournalQueries::rowsAfter(qint64 code) {
    std::vector<Row> rows;
    QSqlQuery query(connection_->handle());
    QString error;
    // A failed query only warns: the list comes back empty and the caller's count check is what
    // fails the test.
    if (!db::exec(query,
                  "SELECT UTILISATEUR, PROFIL, NATURE, TABLE_NOM, CLE, CODE_PATIENT, DETAIL FROM "
                  "TB_JOURNAL WHERE CODE_JOURNAL > :code ORDER BY CODE_JOURNAL",
                  {{"code", code}}, &error))
        qWarning("%s", qPrintable(error));
    while (query.next())
        rows.push_back({query.value(0).toString(), query.value(1).toString(),
                        query.value(2).toString(), query.value(3).toString(),
                        query.value(4).toString(), query.value(5).toString(),
                        query.value(6).toString()});
    return rows;
}

// Each row pairs one statement with the single journal row it should leave, or with none.
void TestJournalQueries::changeLeavesItsColumnsOldAndNew_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("nature"); // empty: no row at all
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("detail"); // the whole detail, or a part of it
    QTest::addColumn<QString>("never");  // what the detail must not hold

    // Only VERSEMENT changes, from 0 to 800, shown old then new with four decimals; TOTAL keeps
    // 1500, so its name in the detail would mean unchanged columns get written too.
    QTest::newRow("payment") << "UPDATE TB_SUIVI_REG SET VERSEMENT = 800 WHERE CODE_SUIVI_REG = 1"
                             << "MODIFICATION"
                             << "TB_SUIVI_REG"
                             << "1"
                             << "1/2026"
                             << "VERSEMENT : 0.0000 → 800.0000"
                             << "TOTAL";
    // The new password value must never reach the detail, only the word "modifié"; a user row
    // belongs to no patient, so the patient column stays empty.
    QTest::newRow("password, never its hash")
        << "UPDATE TB_UTILISATEURS SET MDP = '$argon2id$secret' WHERE NOM_UTILISATEUR = "
           "'ADMINISTRATEUR'"
        << "MODIFICATION"
        << "TB_UTILISATEURS"
        << "ADMINISTRATEUR"
        << ""
        << "MDP : modifié"
        << "argon2id";
    // Moving a user to another profile is journaled as DROITS, not MODIFICATION; MDP must not
    // appear because this statement leaves it alone.
    QTest::newRow("a user's profile is a change of rights")
        << "UPDATE TB_UTILISATEURS SET CODE_PROFIL = (SELECT MIN(CODE_PROFIL) FROM TB_PROFIL "
           "WHERE NOM_PROFIL = 'SECRETAIRE') WHERE NOM_UTILISATEUR = 'ADMINISTRATEUR'"
        << "DROITS"
        << "TB_UTILISATEURS"
        << "ADMINISTRATEUR"
        << ""
        << "CODE_PROFIL : "
        << "MDP";
    // The key is left empty, so the test does not compare CLE for this row.
    QTest::newRow("a profile's right")
        << "UPDATE TB_PROFIL_TABLE SET ECRIRE = 'X' WHERE CODE_TABLE = 7 AND CODE_PROFIL = "
           "(SELECT MIN(CODE_PROFIL) FROM TB_PROFIL WHERE NOM_PROFIL = 'SECRETAIRE')"
        << "DROITS"
        << "TB_PROFIL_TABLE"
        << ""
        << ""
        << "ECRIRE : "
        << "LIRE";
    // 255 characters go in: 200 'A' then 55 'B'. The detail keeps the first 200, so it holds the A
    // run after the NULL shown as "(vide)", and "AB", which only exists at the cut, never appears.
    QTest::newRow("a long text cut at 200")
        << "UPDATE TB_CONSULTATION SET RESULTAS_EXAMEN_CLINIQUE = '" + QString(200, 'A') +
               QString(55, 'B') + "' WHERE CODE_CONSULTATION = 1"
        << "MODIFICATION"
        << "TB_CONSULTATION"
        << "1"
        << "1/2026"
        << "RESULTAS_EXAMEN_CLINIQUE : (vide) → " + QString(200, 'A') << "AB";
    // A deletion lists the old values only, so no arrow may appear in its detail.
    QTest::newRow("a prescription, its patient through its consultation")
        << "DELETE FROM TB_ORDONNANCE WHERE CODE_ORDONNANCE = 1"
        << "SUPPRESSION"
        << "TB_ORDONNANCE"
        << "1"
        << "1/2026"
        << "CODE_MEDECIN : 1"
        << "→";
    // A creation lists the new values, key and patient both being the new code, and shows no
    // "(vide)" marker anywhere in its detail.
    QTest::newRow("a new patient") << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, "
                                      "PRENOM_PATIENT, SEXE, DATE_NAISSANCE) VALUES ('3/2026', "
                                      "'NOUVEAU', 'LEA', 'FEMININ', '1990-05-01')"
                                   << "CREATION"
                                   << "TB_PATIENT"
                                   << "3/2026"
                                   << "3/2026"
                                   << "DATE_NAISSANCE : 1990-05-01"
                                   << "(vide)";
    // Assigning a column to itself changes no value, so the triggers write nothing; the empty
    // nature tells the test to expect no row.
    QTest::newRow("nothing changed, nothing written")
        << "UPDATE TB_PATIENT SET NOM_PATIENT = NOM_PATIENT"
        << ""
        << ""
        << ""
        << ""
        << ""
        << "";
}

void TestJournalQueries::changeLeavesItsColumnsOldAndNew() {
    QFETCH(QString, statement);
    QFETCH(QString, nature);
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, patient);
    QFETCH(QString, detail);
    QFETCH(QString, never);
    const qint64 before = lastCode();
    // Run on the test connection, where nothing sets a workstation user, so only the columns
    // checked below are compared.
    VERIFY_SQL(connection_->handle(), statement);
    const std::vector<Row> rows = rowsAfter(before);
    if (nature.isEmpty()) {
        QVERIFY(rows.empty());
        return;
    }
    // One statement on one row leaves exactly one journal row.
    QCOMPARE(int(rows.size()), 1);
    const Row& row = rows.front();
    QCOMPARE(row.nature, nature);
    QCOMPARE(row.table, table);
    if (!key.isEmpty())
        QCOMPARE(row.key, key);
    QCOMPARE(row.patient, patient);
    // contains rather than equality: the detail may list more columns than the one checked.
    QVERIFY2(row.detail.contains(detail), qPrintable(row.detail));
    // An empty "never" column asks for no absence check.
    QVERIFY2(never.isEmpty() || !row.detail.contains(never), qPrintable(row.detail));
}

// On the embedded engine the login is shared: the user is the one this connection's
// workstation row names, with his profile.
void TestJournalQueries::embeddedUserIsTheLoggedInOne() {
    QString error;
    // Names this connection's workstation row after ADMINISTRATEUR, which the journal then uses
    // for both the user and the profile.
    QVERIFY2(UserQueries::labelWorkstation(connection_.get(), "ADMINISTRATEUR", &error),
             qPrintable(error));
    const qint64 before = lastCode();
    VERIFY_SQL(connection_->handle(), "UPDATE TB_PATIENT SET ADRESSE = 'ALGER' WHERE "
                                      "CODE_PATIENT = '2/2026'");
    QVERIFY(JournalQueries::patientRead(connection_.get(), "2/2026", "Fiche du patient"));
    const std::vector<Row> rows = rowsAfter(before);
    // Two rows: the update's MODIFICATION, then the read's CONSULTATION.
    QCOMPARE(int(rows.size()), 2);
    for (const Row& row : rows) {
        QCOMPARE(row.user, QString("ADMINISTRATEUR"));
        QCOMPARE(row.profile, QString("ADMINISTRATEUR"));
        QCOMPARE(row.patient, QString("2/2026"));
    }
    QCOMPARE(rows.back().nature, QString("CONSULTATION"));
    QCOMPARE(rows.back().detail, QString("Fiche du patient"));
}

// A read the server could not take is not lost, nor does it stop anything: it goes in at
// the next report that can, with the time it happened.
void TestJournalQueries::reportWaitsForTheNextSuccess() {
    const qint64 before = lastCode();
    // With the connection closed, each report below fails and returns false, yet neither call
    // stops the test.
    connection_->close();
    QVERIFY(!JournalQueries::loginFailed(connection_.get(), "SECRETAIRE"));
    QVERIFY(!JournalQueries::patientRead(connection_.get(), "1/2026", "Examen clinique (F1)"));
    // Both failed reports wait, in the order they were made.
    QCOMPARE(int(JournalQueries::waiting().size()), 2);
    QVERIFY(JournalQueries::waiting().front().when.isValid());

    QVERIFY(connection_->open());
    // The first report that succeeds writes the waiting ones before its own, leaving the queue
    // empty.
    QVERIFY(JournalQueries::loggedIn(connection_.get()));
    QVERIFY(JournalQueries::waiting().empty());
    const std::vector<Row> rows = rowsAfter(before);
    // Failed login, read, then the live login, in the order they happened.
    QCOMPARE(int(rows.size()), 3);
    QCOMPARE(rows[0].nature, QString("ECHEC_CONNEXION"));
    QCOMPARE(rows[0].key, QString("SECRETAIRE"));
    QCOMPARE(rows[1].nature, QString("CONSULTATION"));
    QCOMPARE(rows[2].nature, QString("CONNEXION"));
    // COUNT of a column skips NULLs: only the two replayed rows carry the time they happened, the
    // live CONNEXION row leaves SURVENU empty.
    QCOMPARE(sqlValue(connection_->handle(),
                      "SELECT COUNT(SURVENU) FROM TB_JOURNAL WHERE CODE_JOURNAL > :c",
                      {{"c", before}})
                 .toInt(),
             2);
}

// The owner of the file holds every right: the journal's own triggers still refuse him.
void TestJournalQueries::nobodyRewritesTheJournal_data() {
    QTest::addColumn<QString>("statement");
    QTest::newRow("a row made up")
        << "INSERT INTO TB_JOURNAL (CODE_JOURNAL, DATE_EVENEMENT, UTILISATEUR, NATURE) VALUES "
           "(GEN_ID(GEN_TB_JOURNAL_ID, 1), CURRENT_TIMESTAMP, 'PERSONNE', 'CONNEXION')";
    QTest::newRow("a row changed") << "UPDATE TB_JOURNAL SET UTILISATEUR = 'PERSONNE'";
    QTest::newRow("rows deleted") << "DELETE FROM TB_JOURNAL";
    // The read procedure refuses a nature that describes a change, so no deletion can be recorded
    // through it.
    QTest::newRow("a change passed off as a read")
        << "EXECUTE PROCEDURE P_JOURNAL_LECTURE('SUPPRESSION', 'TB_PATIENT', '1/2026', "
           "'1/2026', NULL, NULL)";
}

void TestJournalQueries::nobodyRewritesTheJournal() {
    QFETCH(QString, statement);
    const qint64 rows =
        sqlValue(connection_->handle(), "SELECT COUNT(*) FROM TB_JOURNAL").toLongLong();
    // The seed's inserts already wrote journal rows, so a DELETE or UPDATE that got through would
    // show in the counts.
    QVERIFY(rows > 0);
    QString error;
    // Every statement of the table must fail on this connection.
    QVERIFY(!connection_->exec(statement, {}, &error));
    // The count is unchanged and no row names PERSONNE, so nothing was added, changed or removed.
    QCOMPARE(sqlValue(connection_->handle(), "SELECT COUNT(*) FROM TB_JOURNAL").toLongLong(), rows);
    QCOMPARE(sqlValue(connection_->handle(),
                      "SELECT COUNT(*) FROM TB_JOURNAL WHERE UTILISATEUR = 'PERSONNE'")
                 .toInt(),
             0);
}

// Rows of other days, as the archive and the benchmark write them: through the mark the
// journal's writer sets.
void TestJournalQueries::addEvent(const QString& when, const QString& user, const QString& nature,
                                  const QString& patient, const QString& key) {
    QString error;
    QVariant ignored;
    // The mark is set in USER_TRANSACTION scope, so it lasts only for this transaction: setting it
    // and inserting must happen inside the same transact call, or the journal's triggers refuse
    // the row.
    const bool ok = connection_->transact(
        [&] {
            // Called only for its side effect; the selected value is thrown away.
            return connection_->scalar("SELECT RDB$SET_CONTEXT('USER_TRANSACTION', "
                                       "'JOURNAL_ECRITURE', '1') FROM RDB$DATABASE",
                                       {}, &ignored, &error) &&
                   connection_->exec(
                       "INSERT INTO TB_JOURNAL (CODE_JOURNAL, DATE_EVENEMENT, UTILISATEUR, "
                       "NATURE, CODE_PATIENT, CLE) VALUES (GEN_ID(GEN_TB_JOURNAL_ID, 1), "
                       ":quand, :qui, :nature, :patient, :cle)",
                       {{"quand", QDateTime::fromString(when, Qt::ISODate)},
                        {"qui", user},
                        {"nature", nature},
                        {"patient", patient},
                        {"cle", key}},
                       &error);
        },
        &error);
    QVERIFY2(ok, qPrintable(error));
}

// The five events added by the test: e1 Jan 10 SECRETAIRE CONSULTATION 1/2026, e2 Feb 10 DOCTEUR
// MODIFICATION 1/2026, e3 Feb 11 23:59 SECRETAIRE IMPRESSION 2/2026, e4 Mar 1 DOCTEUR CONSULTATION
// 2/2026, e5 Mar 2 DOCTEUR MODIFICATION 1/2026.
void TestJournalQueries::filtersListTheirEventsNewestFirst_data() {
    QTest::addColumn<QString>("patient");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("nature");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<QStringList>("keys");
    // A null date leaves that end of the period open.
    const QDate none;
    QTest::newRow("patient") << "1/2026"
                             << ""
                             << "" << none << none << QStringList{"e5", "e2", "e1"};
    QTest::newRow("user") << ""
                          << "SECRETAIRE"
                          << "" << none << none << QStringList{"e3", "e1"};
    QTest::newRow("kind") << ""
                          << ""
                          << "CONSULTATION" << none << none << QStringList{"e4", "e1"};
    // e3 at 23:59 on the 11th is still listed, so the end date covers its whole day; e2 at 10:00
    // on the 10th shows the start day counts too.
    QTest::newRow("period, both days included")
        << ""
        << ""
        << "" << QDate(2025, 2, 10) << QDate(2025, 2, 11) << QStringList{"e3", "e2"};
    // e5 on March 2 falls outside the period, leaving e2 and e1 of the same patient.
    QTest::newRow("patient and period")
        << "1/2026"
        << ""
        << "" << QDate(2025, 1, 1) << QDate(2025, 2, 28) << QStringList{"e2", "e1"};
    QTest::newRow("user and kind") << ""
                                   << "DOCTEUR"
                                   << "CONSULTATION" << none << none << QStringList{"e4"};
    QTest::newRow("patient, user, kind and period")
        << "2/2026"
        << "DOCTEUR"
        << "CONSULTATION" << QDate(2025, 3, 1) << QDate(2025, 3, 1) << QStringList{"e4"};
    // No event names this patient, so the list must be empty.
    QTest::newRow("nobody's") << "9/2026"
                              << ""
                              << "" << none << none << QStringList{};
}

void TestJournalQueries::filtersListTheirEventsNewestFirst() {
    QFETCH(QString, patient);
    QFETCH(QString, user);
    QFETCH(QString, nature);
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(QStringList, keys);
    addEvent("2025-01-10T09:00:00", "SECRETAIRE", "CONSULTATION", "1/2026", "e1");
    addEvent("2025-02-10T10:00:00", "DOCTEUR", "MODIFICATION", "1/2026", "e2");
    addEvent("2025-02-11T23:59:00", "SECRETAIRE", "IMPRESSION", "2/2026", "e3");
    addEvent("2025-03-01T08:00:00", "DOCTEUR", "CONSULTATION", "2/2026", "e4");
    addEvent("2025-03-02T08:00:00", "DOCTEUR", "MODIFICATION", "1/2026", "e5");

    db::DataSet set(connection_.get());
    // The filter fields go in the order patient, user, nature, from, to.
    db::setStatement(&set, JournalQueries::entries({patient, user, nature, from, to}));
    QVERIFY2(set.open(), qPrintable(set.lastError()));
    // Fetches all rows now, so recordCount below counts every row of the result.
    QVERIFY(set.countNow());
    QStringList read;
    for (int row = 0; row < set.recordCount(); ++row)
        if (set.valueAt(row, "CLE").toString().startsWith('e'))
            read << set.valueAt(row, "CLE").toString();
    QCOMPARE(read, keys);
    // The event label the query computes must match the program's label for the same nature.
    if (!keys.isEmpty())
        QCOMPARE(set.valueAt(0, "EVENEMENT").toString(),
                 JournalQueries::natureLabel(set.valueAt(0, "NATURE").toString()));
}

void TestJournalQueries::patientTrailOldestFirst() {
    const qint64 before = lastCode();
    // No WHERE: this changes the seed's single bill row, which belongs to 1/2026.
    VERIFY_SQL(connection_->handle(), "UPDATE TB_SUIVI_REG SET VERSEMENT = 500");
    // The print with true is recorded as EXPORT_PDF, as the last row of the trail shows.
    QVERIFY(JournalQueries::patientPrinted(connection_.get(), "1/2026", "Dossier patient", true));
    std::vector<JournalQueries::Entry> rows;
    QString error;
    QVERIFY2(JournalQueries::patientTrail(connection_.get(), "1/2026", &rows, &error),
             qPrintable(error));
    // The patient's creation, his consultation, bill and prescription, then the two above.
    QVERIFY(rows.size() >= 2);
    QCOMPARE(rows.front().nature, QString("CREATION"));
    QCOMPARE(rows.front().table, QString("TB_PATIENT"));
    QCOMPARE(rows[rows.size() - 2].nature, QString("MODIFICATION"));
    QCOMPARE(rows.back().nature, QString("EXPORT_PDF"));
    QCOMPARE(rows.back().detail, QString("Dossier patient"));
    // Exactly the two rows above were written, one by the trigger and one by the report.
    QCOMPARE(int(rowsAfter(before).size()), 2);
    QString name;
    QVERIFY(JournalQueries::patientName(connection_.get(), "1/2026", &name, &error));
    // The name comes back as surname then first name, separated by a space.
    QCOMPARE(name, QString("DUPONT JEAN"));
}

VIREON_TEST_MAIN(TestJournalQueries)
#include "tst_journalqueries.moc"
