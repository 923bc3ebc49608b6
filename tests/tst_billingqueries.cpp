#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "data/BillingQueries.h"
#include "db/DataSet.h"
#include "db/Sql.h"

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

private:
    void setUp(TestDatabase::Engine engine);
    void addFollowUp(int code, int consultation, const QVariant& patient, double total);
    QStringList column(const db::Statement& statement, const QString& field);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestBillingQueries::init() {
    setUp(TestDatabase::Embedded);
}

void TestBillingQueries::setUp(TestDatabase::Engine engine) {
    connection_.reset();
    database_ = std::make_unique<TestDatabase>(engine);
    connection_ = database_->connect("billing");
    QVERIFY(connection_->isOpen());
    const QSqlDatabase sql = connection_->handle();
    for (auto [code, nom] : {std::pair{"1/2026", "DUPONT"}, std::pair{"2/2026", "MARTIN"}})
        VERIFY_SQL(sql,
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, 'JEAN', 'MASCULIN', '1980-01-01')",
                   {"c", code}, {"n", nom});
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
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
               "DATE_REGLEMENT, TOTAL, VERSEMENT, SOLDE) VALUES (:s, :c, :p, '2026-03-10', :t, "
               "0, :b)",
               {"s", code}, {"c", consultation}, {"p", patient}, {"t", total}, {"b", -total});
}

QStringList TestBillingQueries::column(const db::Statement& statement, const QString& field) {
    db::DataSet set(connection_.get());
    db::setStatement(&set, statement);
    if (!set.open()) {
        QTest::qFail(qPrintable(set.lastError()), __FILE__, __LINE__);
        return {};
    }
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
    QCOMPARE(column(BillingQueries::payments(), "TOTAL"), (QStringList{"1500", "2000"}));
    QCOMPARE(column(BillingQueries::payments(), "NOM_PATIENT"), (QStringList{"DUPONT", "DUPONT"}));
    db::DataSet set(connection_.get());
    db::setStatement(&set, BillingQueries::payments());
    QVERIFY(set.open());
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
    QVERIFY2(BillingQueries::createFollowUp(connection_.get(), 2, "1/2026", QDate(2026, 3, 10),
                                            &created, &error),
             qPrintable(error));
    QVERIFY(created);
    QVERIFY2(BillingQueries::createFollowUp(connection_.get(), 2, "1/2026", QDate(2026, 3, 11),
                                            &created, &error),
             qPrintable(error));
    QVERIFY(!created);
    const QSqlDatabase sql = connection_->handle();
    QCOMPARE(sqlValue(sql, "SELECT COUNT(*) FROM TB_SUIVI_REG").toInt(), 1);
    QCOMPARE(sqlValue(sql, "SELECT CODE_PATIENT FROM TB_SUIVI_REG").toString(), QString("1/2026"));
    QCOMPARE(sqlValue(sql, "SELECT DATE_REGLEMENT FROM TB_SUIVI_REG").toDate(), QDate(2026, 3, 10));
    QVERIFY(sqlValue(sql, "SELECT TOTAL FROM TB_SUIVI_REG").isNull());
    QVERIFY(!connection_->inTransaction());
}

void TestBillingQueries::createFollowUpOfAMissingConsultation() {
    bool created = true;
    QString error;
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
    VERIFY_SQL(first->handle(),
               "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, CODE_PATIENT, "
               "DATE_REGLEMENT) VALUES (GEN_ID(GEN_TB_SUIVI_REG_ID, 1), 1, '1/2026', "
               "'2026-03-10')");

    bool ok = false;
    bool created = true;
    QString error;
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
    QThread::msleep(500);
    QVERIFY(first->commit());
    second.join();
    QVERIFY2(ok, qPrintable(error));
    QVERIFY(!created);
    QCOMPARE(sqlValue(connection_->handle(),
                      "SELECT COUNT(*) FROM TB_SUIVI_REG WHERE CODE_CONSULTATION = 1")
                 .toInt(),
             1);
}

VIREON_TEST_MAIN(TestBillingQueries)
#include "tst_billingqueries.moc"
