/*
 * Exercises the billing's list statements, follow-up creation, payment journal and kept totals
 * against a practice database seeded by setUp with two patients and three consultations on
 * 2026-03-10 (1 and 2 for "1/2026", 3 for "2/2026"). Most tests run on an embedded database; those
 * needing two workstations at once call setUp again with the server engine and open extra
 * connections. addFollowUp stores a bill paid nothing, so its balance is minus its total. The
 * journal tests trace each stored payment change into TB_VERSEMENT with its mode and user, and the
 * totals tests compare kept sums against the same sums taken over the listed bills for each
 * filter.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/BillingQueries.h"
#include "data/CashJournal.h"
#include "data/PracticeSchema.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "db/FirebirdFile.h"
#include "db/Sql.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>

#include <thread>

// The billing's statements against a practice database, and the one follow-up record per
// consultation that two workstations creating it at once still make.
class TestBillingQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void paymentsListsFollowUpsWithTheirPatientAndConsultation();
    void historyIsThePatientsRecords();
    void followUpsOfOneConsultation();
    void createFollowUpOnce();
    void createFollowUpOfAMissingConsultation();
    void twoWorkstationsCreateOneRecord();
    void journalHasEveryPaymentChangeWithItsMode();
    void twoWorkstationsLoseNeitherPayment();
    void upgradeBringsPaymentsForward();
    void takingsAndTotalsComeFromTheJournal();
    void keptTotalsFollowEveryChange();
    void upgradeTotalsTheBillsThereAre();

private:
    void setUp(TestDatabase::Engine engine);
    void addFollowUp(int code, int consultation, const QVariant& patient, double total);
    QStringList column(const db::Statement& statement, const QString& field);
    static QStringList journal(const QSqlDatabase& sql);
    // The footer's figures against the same sums over the listed bills, for each filter.
    void compareTotalsWithTheList(const QSqlDatabase& sql);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestBillingQueries::init() {
    setUp(TestDatabase::Embedded);
}

// The old connection is dropped before its database is replaced, so none outlives the database it
// was opened on; the server tests call this a second time over init's embedded one.
void TestBillingQueries::setUp(TestDatabase::Engine engine) {
    connection_.reset();
    database_ = std::make_unique<TestDatabase>(engine);
    connection_ = database_->connect("billing");
    QVERIFY(connection_->isOpen());
    const QSqlDatabase sql = connection_->handle();
    // Patient codes are the strings later passed to history, createFollowUp and the bills.
    for (auto [code, nom] : {std::pair{"1/2026", "DUPONT"}, std::pair{"2/2026", "MARTIN"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, 'JEAN', 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", nom});
    // Consultations 1 and 2 belong to "1/2026", 3 to "2/2026", which the list and history tests
    // count on.
    for (auto [code, patient] :
         {std::pair{1, "1/2026"}, std::pair{2, "1/2026"}, std::pair{3, "2/2026"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:c, :p, '2026-03-10', "
                   "'CONTROLE')",
                   {"c", code}, {"p", patient});
}

void TestBillingQueries::cleanup() {
    connection_.reset();
    database_.reset();
}

void TestBillingQueries::addFollowUp(int code, int consultation, const QVariant& patient,
                                     double total) {
    // The balance is payment minus total with nothing paid, e.g. total 1500 gives SOLDE -1500, so
    // every new bill passes the "solde < 0" filter.
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
               "DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:s, :c, :p, '2026-03-10', :t, "
               "0, :b)",
               {"s", code}, {"c", consultation}, {"p", patient}, {"t", total}, {"b", -total});
}

// Reads one field of every row as text, sorted so tests compare without depending on the
// statement's row order.
QStringList TestBillingQueries::column(const db::Statement& statement, const QString& field) {
    db::DataSet set(connection_.get());
    db::setStatement(&set, statement);
    if (!set.open()) {
        // Records the failure at this spot and returns an empty list, so the caller's comparison
        // fails too.
        QTest::qFail(qPrintable(set.lastError()), __FILE__, __LINE__);
        return {};
    }
    // countNow is called before recordCount is read, so the loop below covers every row.
    set.countNow();
    QStringList values;
    for (int row = 0; row < set.recordCount(); ++row)
        values << set.valueAt(row, field).toString();
    values.sort();
    return values;
}

void TestBillingQueries::paymentsListsFollowUpsWithTheirPatientAndConsultation() {
    addFollowUp(1, 1, "1/2026", 1500);
    addFollowUp(2, 2, "1/2026", 2000);
    addFollowUp(3, 3, QVariant(), 700); // no patient: not listed
    // Bill 3 has no patient and is left out, leaving 1500 and 2000, both DUPONT's.
    QCOMPARE(column(BillingQueries::payments(), "TOTAL"), (QStringList{"1500", "2000"}));
    QCOMPARE(column(BillingQueries::payments(), "NOM_PATIENT"), (QStringList{"DUPONT", "DUPONT"}));
    db::DataSet set(connection_.get());
    db::setStatement(&set, BillingQueries::payments());
    QVERIFY(set.open());
    // The list's column order is part of what the billing window relies on.
    QCOMPARE(set.fieldNames(), (QStringList{"CODE_PATIENT", "NOM_PATIENT", "PRENOM_PATIENT", "AGE",
                                            "CODE_CONSULTATION", "DATE_CONSULTATION",
                                            "DATE_REGLEMENT", "TOTAL", "VERSEMENT", "SOLDE"}));
}

void TestBillingQueries::historyIsThePatientsRecords() {
    addFollowUp(1, 1, "1/2026", 1500);
    addFollowUp(2, 2, "1/2026", 2000);
    addFollowUp(3, 3, "2/2026", 700);
    QCOMPARE(column(BillingQueries::history("1/2026"), "CODE_CONSULTATION"),
             (QStringList{"1", "2"}));
    QCOMPARE(column(BillingQueries::history("2/2026"), "TOTAL"), QStringList{"700"});
    // An unknown patient yields an empty list, not an error.
    QVERIFY(column(BillingQueries::history("9/2026"), "TOTAL").isEmpty());
}

void TestBillingQueries::followUpsOfOneConsultation() {
    addFollowUp(1, 1, "1/2026", 1500);
    addFollowUp(2, 2, "1/2026", 2000);
    QCOMPARE(column(BillingQueries::followUpsOf(2), "CODE_SUIVI_REG"), QStringList{"2"});
    QCOMPARE(column(BillingQueries::followUps(), "CODE_SUIVI_REG"), (QStringList{"1", "2"}));
}

void TestBillingQueries::createFollowUpOnce() {
    bool created = false;
    QString error;
    // The first call for consultation 2 makes the record with the 10th as its day.
    QVERIFY2(BillingQueries::createFollowUp(connection_.get(), 2, "1/2026", QDate(2026, 3, 10),
                                            &created, &error),
             qPrintable(error));
    QVERIFY(created);
    QVERIFY2(BillingQueries::createFollowUp(connection_.get(), 2, "1/2026", QDate(2026, 3, 11),
                                            &created, &error),
             qPrintable(error));
    // A second call for the same consultation succeeds but creates nothing, and the record keeps
    // its first day and an empty total, as checked below.
    QVERIFY(!created);
    const QSqlDatabase sql = connection_->handle();
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 1);
    QCOMPARE(sqlValue(sql, "SELECT CODE_PATIENT FROM TB_SUIVI_REG").toString(), QString("1/2026"));
    QCOMPARE(sqlValue(sql, "SELECT DATE_REGLEMENT FROM TB_SUIVI_REG").toDate(), QDate(2026, 3, 10));
    QVERIFY(sqlValue(sql, "SELECT TOTAL FROM TB_SUIVI_REG").isNull());
    // Creation leaves no transaction open after it.
    QVERIFY(!connection_->inTransaction());
}

void TestBillingQueries::createFollowUpOfAMissingConsultation() {
    bool created = true;
    QString error;
    // Consultation 99 does not exist: the call fails, resets created to false, explains in the
    // error and inserts nothing.
    QVERIFY(!BillingQueries::createFollowUp(connection_.get(), 99, "1/2026", QDate(2026, 3, 10),
                                            &created, &error));
    QVERIFY(!created);
    QVERIFY(error.contains("n'existe plus"));
    QCOMPARE(sqlValue(connection_->handle(), "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 0);
    QVERIFY(!connection_->inTransaction());
}

// One workstation is inside its creation (the consultation locked, its record inserted, not
// yet committed) when the other starts its own: the other waits, then finds the record.
void TestBillingQueries::twoWorkstationsCreateOneRecord() {
    // Server engine so two connections, one on another thread, can contend for the same row lock.
    setUp(TestDatabase::Server);
    const db::ConnectionParams params = database_->params();
    std::unique_ptr<db::Connection> first = database_->connect("first");
    QVERIFY(first->isOpen());
    QVERIFY(first->beginTransaction());
    // A row is locked as it is fetched.
    QCOMPARE(sqlValue(first->handle(), "SELECT CODE_CONSULTATION FROM TB_CONSULTATION WHERE "
                                       "CODE_CONSULTATION = 1 WITH LOCK")
                 .toInt(),
             1);
    // The record is inserted but not committed, so the second workstation cannot yet see it.
    VERIFY_SQL(first->handle(),
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
               "DATE_REGLEMENT) VALUES (GEN_ID(GEN_TB_SUIVI_REG_ID, 1), 1, '1/2026', "
               "'2026-03-10')");

    bool ok = false;
    bool created = true;
    QString error;
    // The second workstation builds its own connection inside the thread, since its creation
    // blocks on the locked consultation.
    std::thread second([&] {
        db::Connection connection("second");
        connection.setServer(params.server);
        connection.setDatabase(params.database);
        connection.setLogin(params.user, params.password);
        if (!connection.open()) {
            error = connection.lastError();
            return;
        }
        ok = BillingQueries::createFollowUp(&connection, 1, "1/2026", QDate(2026, 3, 10), &created,
                                            &error);
    });
    // Gives the second thread time to reach the locked row, so it is waiting when the commit
    // lands.
    QThread::msleep(500);
    QVERIFY(first->commit());
    second.join();
    QVERIFY2(ok, qPrintable(error));
    // After the wait the second creation finds the committed record, creates none, and still
    // reports success.
    QVERIFY(!created);
    QCOMPARE(sqlValue(connection_->handle(),
                      "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE CODE_CONSULTATION = 1")
                 .toInt(),
             1);
}

// The journal in the order it was written: "amount mode user brought-forward".
QStringList TestBillingQueries::journal(const QSqlDatabase& sql) {
    QSqlQuery query(sql);
    // Four decimals come from the cast, e.g. "1000.3000"; a missing mode or user prints as "-", as
    // rows brought forward by the upgrade have.
    query.exec("SELECT CAST(MONTANT AS VARCHAR(30)) || ' ' || COALESCE(MODE_PAIEMENT, '-') || ' ' "
               "|| COALESCE(UTILISATEUR, '-') || ' ' || REPORT FROM TB_VERSEMENT ORDER BY "
               "CODE_VERSEMENT");
    QStringList rows;
    while (query.next())
        rows << query.value(0).toString();
    return rows;
}

// Each stored change of a payment adds its difference, exact to the ten-thousandth, with the
// mode set just before (once), cash otherwise, and the user logged in on this workstation.
void TestBillingQueries::journalHasEveryPaymentChangeWithItsMode() {
    const QSqlDatabase sql = connection_->handle();
    QString error;
    // The label set here is what the journal records as the user of each later change.
    QVERIFY2(UserQueries::labelWorkstation(connection_.get(), "SECRETAIRE", &error),
             qPrintable(error));
    addFollowUp(1, 1, "1/2026", 1500); // paid 0: nothing to journal
    QVERIFY(journal(sql).isEmpty());

    const QString pay = "UPDATE TB_SUIVI_REG SET VERSEMENT = :v WHERE CODE_SUIVI_REG = 1";
    // Traced: 0 to 1000.3 journals 1000.3 CHEQUE; 1000.3 to 1000.4 journals 0.1 ESPECES; CARTE is
    // spent on the TOTAL update without a row; 1000.4 to 900 gives -100.4; the refused "cheque"
    // leaves cash, so 900 to 1500 gives 600.
    QVERIFY2(BillingQueries::setPaymentMode(connection_.get(), "CHEQUE", &error),
             qPrintable(error));
    VERIFY_SQL(sql, pay, {"v", 1000.3});
    VERIFY_SQL(sql, pay, {"v", 1000.4}); // the mode was used: cash
    QVERIFY2(BillingQueries::setPaymentMode(connection_.get(), "CARTE", &error), qPrintable(error));
    // A store that leaves the payment as it was uses the mode up all the same.
    VERIFY_SQL(sql, "UPDATE TB_SUIVI_REG SET TOTAL = 1600 WHERE CODE_SUIVI_REG = 1");
    VERIFY_SQL(sql, pay, {"v", 900});
    // A small-letter mode is refused, and the error names the text given.
    QVERIFY(!BillingQueries::setPaymentMode(connection_.get(), "cheque", &error));
    QVERIFY2(error.contains("cheque"), qPrintable(error));
    VERIFY_SQL(sql, pay, {"v", 1500});
    QCOMPARE(journal(sql),
             (QStringList{"1000.3000 CHEQUE SECRETAIRE 0", "0.1000 ESPECES SECRETAIRE 0",
                          "-100.4000 ESPECES SECRETAIRE 0", "600.0000 ESPECES SECRETAIRE 0"}));
    // The journal adds up to the bill's final payment of 1500.
    QCOMPARE(sqlValue(sql, "SELECT SUM(MONTANT) FROM TB_VERSEMENT").toDouble(), 1500.0);
    // All four rows carry POSTE 'LOCAL' and a time from the last minute.
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_VERSEMENT WHERE POSTE = 'LOCAL' AND "
                           "DATEDIFF(SECOND, DATE_VERSEMENT, CURRENT_TIMESTAMP) BETWEEN 0 AND 60")
                 .toInt(),
             4);
    // A bill stored with its payment at once is journalled too.
    VERIFY_SQL(sql,
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, VERSEMENT) VALUES "
               "(2, 2, 250)");
    // An insert that carries a payment adds a fifth row for the full 250.
    QCOMPARE(journal(sql).value(4), QString("250.0000 ESPECES SECRETAIRE 0"));
}

// Both workstations store through their data sets, as the billing window does: the later one
// is refused while it still holds the old payment, re-reads and adds its own. The journal
// keeps both payments, each with its workstation's mode and user, and adds up to the bill.
void TestBillingQueries::twoWorkstationsLoseNeitherPayment() {
    setUp(TestDatabase::Server);
    addFollowUp(1, 1, "1/2026", 3000);
    auto first = database_->connect("cabinet");
    auto second = database_->connect("accueil");
    QVERIFY(first->isOpen() && second->isOpen());
    QString error;
    QVERIFY(UserQueries::labelWorkstation(first.get(), "DOCTEUR", &error));
    QVERIFY(UserQueries::labelWorkstation(second.get(), "SECRETAIRE", &error));
    // Table name and key fields let the data set store its edits back to TB_SUIVI_REG by
    // CODE_SUIVI_REG.
    auto bill = [](db::Connection* connection) {
        auto set = std::make_unique<db::DataSet>(connection);
        set->setTableName("TB_SUIVI_REG");
        set->setKeyFields({"CODE_SUIVI_REG"});
        db::setStatement(set.get(), BillingQueries::followUpsOf(1));
        return set;
    };
    auto atDesk = bill(first.get());
    auto atFront = bill(second.get());
    QVERIFY(atDesk->open() && atFront->open());

    QVERIFY(BillingQueries::setPaymentMode(first.get(), "CHEQUE", &error));
    QVERIFY(atDesk->edit() && atDesk->setValue("VERSEMENT", 1500.0) && atDesk->post());
    QVERIFY(BillingQueries::setPaymentMode(second.get(), "CARTE", &error));
    QVERIFY(atFront->edit() && atFront->setValue("VERSEMENT", 1200.0));
    // The front desk still holds payment 0 while the row now has 1500, so its store is refused as
    // a conflict rather than overwriting the doctor's payment.
    QVERIFY(!atFront->post());
    QVERIFY2(atFront->isPostConflict(), qPrintable(atFront->lastError()));
    atFront->cancel();
    // After cancelling, the refresh reads the 1500 the doctor stored.
    QVERIFY(atFront->refresh());
    QCOMPARE(atFront->value("VERSEMENT").toDouble(), 1500.0);
    QVERIFY(BillingQueries::setPaymentMode(second.get(), "CARTE", &error));
    // The front desk adds its own 1200 to what it re-read, so the journal gets exactly 1200 with
    // its CARTE mode.
    QVERIFY(atFront->edit() && atFront->setValue("VERSEMENT", 2700.0));
    QVERIFY2(atFront->post(), qPrintable(atFront->lastError()));

    const QSqlDatabase sql = connection_->handle();
    QCOMPARE(journal(sql),
             (QStringList{"1500.0000 CHEQUE DOCTEUR 0", "1200.0000 CARTE SECRETAIRE 0"}));
    // Each workstation's rows carry their own CONNEXION value.
    QCOMPARE(sqlValue(sql, "SELECT COUNT(DISTINCT CONNEXION) FROM TB_VERSEMENT").toInt(), 2);
    QCOMPARE(sqlValue(sql, "SELECT VERSEMENT FROM TB_SUIVI_REG").toDouble(), 2700.0);
}

// A practice's version-4 database: the upgrade makes the journal and brings every payment
// made so far into it, one row per paid bill on the bill's day; what is paid afterwards is
// journalled as it happens.
void TestBillingQueries::upgradeBringsPaymentsForward() {
    QTemporaryDir dir;
    // Creation failures are reported inside createAtVersion; the test stops here if one happened.
    const std::unique_ptr<db::Connection> old = database_->createAtVersion(dir.path(), 4);
    if (QTest::currentTestFailed())
        return;
    const QSqlDatabase sql = old->handle();
    QString error;
    // At version 4 the journal table does not exist yet.
    QVERIFY(sqlValue(sql, "SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = "
                          "'TB_VERSEMENT'")
                .toInt() == 0);
    VERIFY_SQL(sql, "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                    "DATE_NAISSANCE) VALUES ('1/2025', 'DUPONT', 'JEAN', 'MASCULIN', "
                    "'1980-01-01')");
    // Paid in full, in part, nothing, never typed, and a payment a float cannot hold exactly.
    const QList<QVariant> paid{1500.0, 1000.0, 0.0, QVariant(), 0.1};
    for (int code = 1; code <= paid.size(); ++code) {
        VERIFY_SQL(sql,
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "MOTIFS_CONSULTATION) VALUES (:c, '1/2025', 'CONTROLE')",
                   {"c", code});
        VERIFY_SQL(sql,
                   "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
                   "DATE_REGLEMENT, TOTAL, VERSEMENT) VALUES (:c, :c, '1/2025', :d, 1500, :v)",
                   {"c", code}, {"d", QDate(2025, 11, code)}, {"v", paid.at(code - 1)});
    }

    // The upgrade brings every step from version 4 to the latest.
    QVERIFY2(PracticeSchema::upgrade(sql, &error), qPrintable(error));
    int version = 0;
    QVERIFY(PracticeSchema::currentVersion(sql, &version, &error));
    QCOMPARE(version, PracticeSchema::latestVersion());
    // Only payments that are not zero or null are brought forward, each flagged 1 with no mode or
    // user; 0.1 comes out exact as 0.1000.
    QCOMPARE(journal(sql), (QStringList{"1500.0000 - - 1", "1000.0000 - - 1", "0.1000 - - 1"}));
    // Each brought-forward row is dated on its bill's day: bills 1, 2 and 5.
    QCOMPARE(sqlValue(sql, "SELECT LIST(CAST(DATE_VERSEMENT AS DATE), ',') FROM (SELECT "
                           "DATE_VERSEMENT FROM TB_VERSEMENT ORDER BY CODE_VERSEMENT)")
                 .toString(),
             QString("2025-11-01,2025-11-02,2025-11-05"));

    // After the upgrade, raising bill 2 from 1000 to 1500 journals the 500 difference as cash.
    VERIFY_SQL(sql, "UPDATE TB_SUIVI_REG SET VERSEMENT = 1500 WHERE CODE_SUIVI_REG = 2");
    QCOMPARE(journal(sql).value(3).section(' ', 0, 1), QString("500.0000 ESPECES"));
    // No bill's payment differs from the sum of its journal rows, a null on either side counting
    // as 0.
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_SUIVI_REG S WHERE COALESCE(S.VERSEMENT, 0) "
                           "<> (SELECT COALESCE(SUM(V.MONTANT), 0) FROM TB_VERSEMENT V WHERE "
                           "V.CODE_SUIVI_REG = S.CODE_SUIVI_REG)")
                 .toInt(),
             0);
}

// The chart's figures and the printout's sums are the database's, over the days the money
// came in: a payment stored today for an old bill is today's, one of last month is not.
void TestBillingQueries::takingsAndTotalsComeFromTheJournal() {
    const QSqlDatabase sql = connection_->handle();
    QString error;
    // Traced: SECRETAIRE stores 1000.25 by cheque on bill 1 and 2000 in cash on bill 2; DOCTEUR
    // then raises bill 1 to 1500, journalling 499.75 in cash; today's total is 3500.
    QVERIFY(UserQueries::labelWorkstation(connection_.get(), "SECRETAIRE", &error));
    addFollowUp(1, 1, "1/2026", 3000);
    addFollowUp(2, 2, "1/2026", 3000);
    const QString pay = "UPDATE TB_SUIVI_REG SET VERSEMENT = :v WHERE CODE_SUIVI_REG = :s";
    QVERIFY(BillingQueries::setPaymentMode(connection_.get(), "CHEQUE", &error));
    VERIFY_SQL(sql, pay, {"v", 1000.25}, {"s", 1});
    VERIFY_SQL(sql, pay, {"v", 2000}, {"s", 2});
    QVERIFY(UserQueries::labelWorkstation(connection_.get(), "DOCTEUR", &error));
    VERIFY_SQL(sql, pay, {"v", 1500}, {"s", 1});
    // Earlier payments, as the database's owner alone could write them.
    const QDate today = sqlValue(sql, "SELECT CURRENT_DATE FROM RDB$DATABASE").toDate();
    const QString earlier =
        "INSERT INTO TB_VERSEMENT (CODE_VERSEMENT, CODE_SUIVI_REG, DATE_VERSEMENT, MONTANT, "
        "REPORT) VALUES (GEN_ID(GEN_TB_VERSEMENT_ID, 1), 2, :d, :m, 1)";
    // 700 one second before today's midnight is yesterday, flagged as brought forward.
    VERIFY_SQL(sql, earlier, {"d", today.startOfDay().addSecs(-1)}, {"m", 700});
    // 5000 one second before the month's first day belongs to last month and is counted in neither
    // figure.
    VERIFY_SQL(sql, earlier, {"d", QDate(today.year(), today.month(), 1).startOfDay().addSecs(-1)},
               {"m", 5000});

    Amount day;
    Amount month;
    QVERIFY2(CashJournal::takings(connection_.get(), &day, &month, &error), qPrintable(error));
    QCOMPARE(day.units(), 3500 * Amount::kScale);
    // On the 1st yesterday's 700 falls in last month, so the month equals the day's 3500;
    // otherwise it is 3500 + 700.
    QCOMPARE(month.units(), (today.day() == 1 ? 3500 : 4200) * Amount::kScale);

    CashJournal::Totals totals;
    QVERIFY2(CashJournal::totals(connection_.get(), today, today, &totals, &error),
             qPrintable(error));
    QCOMPARE(totals.count, 3);
    QCOMPARE(totals.total.units(), 3500 * Amount::kScale);
    auto figures = [](const std::vector<std::pair<QString, Amount>>& sums) {
        QStringList texts;
        for (const auto& [name, amount] : sums)
            texts << name + '=' + QString::fromStdString(amount.toString());
        return texts;
    };
    // Cash is 2000 + 499.75 = 2499.75; by user SECRETAIRE has 1000.25 + 2000, DOCTEUR 499.75.
    QCOMPARE(figures(totals.byMode), (QStringList{"CHEQUE=1000.25", "ESPECES=2499.75"}));
    QCOMPARE(figures(totals.byUser), (QStringList{"DOCTEUR=499.75", "SECRETAIRE=3000.25"}));
    std::vector<CashJournal::Entry> rows;
    // Over yesterday and today: the 700 row first, then today's three, the last being DOCTEUR's
    // 499.75.
    QVERIFY(CashJournal::entries(connection_.get(), today.addDays(-1), today, &rows, &error));
    QCOMPARE(int(rows.size()), 4);
    QVERIFY(rows.front().broughtForward);
    QCOMPARE(rows.front().patient, QString("DUPONT JEAN"));
    QCOMPARE(rows.back().amount.units(), 49975 * Amount::kScale / 100);
    QCOMPARE(rows.back().user, QString("DOCTEUR"));
}

void TestBillingQueries::compareTotalsWithTheList(const QSqlDatabase& sql) {
    const QDate from(2026, 3, 1);
    const QDate to(2026, 3, 15);
    // Four filters: none, consultation days from the 1st to the 15th of March, unpaid only
    // (balance below 0), and both; each is paired with the WHERE text that should select the same
    // bills.
    const QList<std::pair<BillingQueries::PaymentFilter, QString>> filters{
        {{}, {}},
        {{from, to, false}, " where c.date_consultation between :du and :au"},
        {{{}, {}, true}, " where s.solde < 0"},
        {{from, to, true}, " where c.date_consultation between :du and :au and s.solde < 0"},
    };
    for (const auto& [filter, where] : filters) {
        BillingQueries::PaymentTotals kept;
        QString error;
        QVERIFY2(BillingQueries::paymentTotals(connection_.get(), filter, &kept, &error),
                 qPrintable(error));
        QVariantMap params;
        // Only the date filters use the :du and :au parameters.
        if (where.contains(":du"))
            params = {{"du", from}, {"au", to}};
        // The list takes its count from the same kept totals.
        const int bills = sqlValue(sql,
                                   "select count(*) from tb_suivi_reg s join tb_patient p on "
                                   "p.code_patient = s.code_patient join tb_consultation c on "
                                   "c.code_consultation = s.code_consultation" +
                                       where,
                                   params)
                              .toInt();
        QCOMPARE(kept.count, bills);
        db::DataSet list(connection_.get());
        db::setStatement(&list, BillingQueries::payments(filter));
        // countNow is called before recordCount so the count covers every row of the list.
        QVERIFY2(list.open() && list.countNow(), qPrintable(list.lastError()));
        QCOMPARE(list.recordCount(), bills);
        // The rows themselves are those of the inner joins, in the bills' order.
        QSqlQuery inner(sql);
        QVERIFY(inner.prepare("select s.code_suivi_reg from tb_suivi_reg s join tb_patient p on "
                              "p.code_patient = s.code_patient join tb_consultation c on "
                              "c.code_consultation = s.code_consultation" +
                              where + " order by s.code_suivi_reg"));
        for (auto it = params.cbegin(); it != params.cend(); ++it)
            inner.bindValue(':' + it.key(), it.value());
        QVERIFY2(inner.exec(), qPrintable(inner.lastError().text()));
        QStringList expected, read;
        while (inner.next())
            expected << inner.value(0).toString();
        for (int row = 0; row < list.recordCount(); ++row)
            read << list.valueAt(row, "CODE_SUIVI_REG").toString();
        QCOMPARE(read, expected);
        QStringList listed;
        for (const char* column : {"total", "versement", "solde"}) {
            // Each sum is taken as numeric(18, 4), then parsed into an Amount and printed back, so
            // it has the same text form as the kept totals it is compared with.
            listed << Amount::parse(
                          sqlValue(sql,
                                   QStringLiteral("select cast(coalesce(sum(cast(s.%1 as "
                                                  "numeric(18, 4))), 0) as varchar(40)) from "
                                                  "tb_suivi_reg s join tb_patient p on "
                                                  "p.code_patient = s.code_patient join "
                                                  "tb_consultation c on c.code_consultation = "
                                                  "s.code_consultation")
                                           .arg(QLatin1String(column)) +
                                       where,
                                   params)
                              .toString()
                              .toStdString())
                          ->toString()
                          .c_str();
        }
        QCOMPARE((QStringList{kept.total.toString().c_str(), kept.versement.toString().c_str(),
                              kept.solde.toString().c_str()}),
                 listed);
    }
}

// Whatever changes a bill or its consultation's day, the kept totals are the listed bills'
// sums to the ten-thousandth, before and after their rows are merged.
void TestBillingQueries::keptTotalsFollowEveryChange() {
    const QSqlDatabase sql = connection_->handle();
    // Consultation 4 on 20 February lies outside the date filters' range.
    VERIFY_SQL(sql, "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                    "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (4, '2/2026', '2026-02-20', "
                    "'CONTROLE')");
    // Totals like 1000.0001 and 0.1 check exactness to the ten-thousandth.
    addFollowUp(1, 1, "1/2026", 1000.0001);
    addFollowUp(2, 2, "1/2026", 0.1);
    addFollowUp(3, 3, "2/2026", 2500);
    addFollowUp(4, 4, "2/2026", 700.25);
    addFollowUp(5, 3, QVariant(), 99); // no patient: not listed, not counted
    compareTotalsWithTheList(sql);

    // Bill 1 paid in full gets balance 0 and drops out of the unpaid filter.
    VERIFY_SQL(sql,
               "UPDATE TB_SUIVI_REG SET VERSEMENT = TOTAL, SOLDE = 0 WHERE CODE_SUIVI_REG = 1");
    VERIFY_SQL(sql, "UPDATE TB_SUIVI_REG SET TOTAL = 0.3, SOLDE = -0.2, VERSEMENT = 0.1 WHERE "
                    "CODE_SUIVI_REG = 2");
    // Bill 5 gains a patient and joins the list; bill 4 then loses its patient and leaves it.
    VERIFY_SQL(sql, "UPDATE TB_SUIVI_REG SET CODE_PATIENT = '2/2026' WHERE CODE_SUIVI_REG = 5");
    VERIFY_SQL(sql, "UPDATE TB_SUIVI_REG SET CODE_PATIENT = NULL WHERE CODE_SUIVI_REG = 4");
    // Moving consultation 3 to 1 February takes its bills out of the date range; bill 3 is then
    // deleted outright.
    VERIFY_SQL(sql, "UPDATE TB_CONSULTATION SET DATE_CONSULTATION = '2026-02-01' WHERE "
                    "CODE_CONSULTATION = 3");
    VERIFY_SQL(sql, "DELETE FROM TB_SUIVI_REG WHERE CODE_SUIVI_REG = 3");
    compareTotalsWithTheList(sql);
    // Moving it back to the 12th brings bill 5 into the range again on a day with no other bill.
    VERIFY_SQL(sql, "UPDATE TB_CONSULTATION SET DATE_CONSULTATION = '2026-03-12' WHERE "
                    "CODE_CONSULTATION = 3");
    compareTotalsWithTheList(sql);

    QString error;
    // Merging the kept rows must leave every filter's totals unchanged.
    QVERIFY2(BillingQueries::mergePaymentTotals(connection_.get(), &error), qPrintable(error));
    compareTotalsWithTheList(sql);
    // One row per day and flag that still holds a listed bill: the 10th paid and unpaid, the
    // 12th; the days left empty (the 20th of February, the 1st) have none.
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_TOTAUX_REG").toInt(), 3);
}

// A practice upgraded with years of bills starts with their totals.
void TestBillingQueries::upgradeTotalsTheBillsThereAre() {
    QTemporaryDir dir;
    // connection_ now points at the version-9 database; cleanup releases it as usual.
    connection_ = database_->createAtVersion(dir.path(), 9);
    if (QTest::currentTestFailed())
        return;
    const QSqlDatabase sql = connection_->handle();
    VERIFY_SQL(sql, "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                    "DATE_NAISSANCE) VALUES ('1/2025', 'DUPONT', 'JEAN', 'MASCULIN', "
                    "'1980-01-01')");
    for (int code = 1; code <= 4; ++code) {
        VERIFY_SQL(sql,
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "DATE_CONSULTATION, MOTIFS_CONSULTATION) VALUES (:c, '1/2025', :d, "
                   "'CONTROLE')",
                   {"c", code}, {"d", QDate(2026, 3, 4 + code)});
        // Payments are 333.3333 times the code, so every balance stays below 0 and each bill,
        // dated the 5th to the 8th of March, passes all four filters.
        VERIFY_SQL(sql,
                   "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
                   "DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:c, :c, '1/2025', :d, "
                   "1500.0001, :v, :v - 1500.0001)",
                   {"c", code}, {"d", QDate(2026, 3, 4 + code)}, {"v", code * 333.3333});
    }
    QString error;
    // The upgrade has to total the four bills already there, which the comparison then checks
    // under each filter.
    QVERIFY2(PracticeSchema::upgrade(sql, &error), qPrintable(error));
    compareTotalsWithTheList(sql);
}

VIREON_TEST_MAIN(TestBillingQueries)
#include "tst_billingqueries.moc"
