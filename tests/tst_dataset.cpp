/*
 * Drives db::DataSet through a real test database, checking its states, the checks it makes before
 * sending a row, its paged reading with counts delivered later through the event loop, locate and
 * refresh keeping the current record, master-detail links, and stores that race another
 * connection. QtTest runs each private slot as one test. init gives every test, and every row of a
 * data-driven test, a fresh TestDatabase and an open "work" connection, and cleanup releases the
 * connection before the database. The helpers fill TB_PATIENT with numbered patients and build a
 * patient set ordered by CODE_PATIENT_INT, so tests can expect patient n at index n-1. A second
 * workstation is a second connection, "other", on the same database, and the model, data source
 * and navigator tests watch the same sets through views.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/Sql.h"
#include "db/Statement.h"
#include "ui/Navigator.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QToolButton>

using db::DataSet;
using db::DataSetState;

// Registers the enum with Qt's meta-type system, which QTest::addColumn and QFETCH need in order
// to carry DataSetState values through the rows of stateMachine.
Q_DECLARE_METATYPE(DataSetState)

namespace {

// Patients numbered 1..n, registered in that order, with one consultation for patient 1.
void addPatients(const QSqlDatabase& handle, int n) {
    const QString block =
        QStringLiteral("EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= %1) DO BEGIN "
                       "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                       "DATE_NAISSANCE) VALUES (:I || '/2026', 'NOM' || :I, 'PRENOM', 'FEMININ', "
                       "DATE '1980-05-17'); I = I + 1; END END");
    QString error;
    // QVERIFY2 returns only from this helper. A failed insert is reported with the database's
    // text, but the calling test carries on with whatever rows exist.
    QVERIFY2(db::exec(handle, block.arg(n), {}, &error), qPrintable(error));
}

// Builds the patient set without opening it, so a test can still replace its statement, set its
// parameters or attach views before open. Ordering by CODE_PATIENT_INT is what puts patient n at
// index n-1 in the tests below.
std::unique_ptr<DataSet> patientTable(db::Connection* connection) {
    auto set = std::make_unique<DataSet>(connection);
    set->setTableName("TB_PATIENT");
    set->setOrderBy("CODE_PATIENT_INT");
    return set;
}

} // namespace

// Each private slot is one QtTest test. A slot ending in _data supplies the rows for the slot of
// the same name, and init and cleanup run around every row.
class TestDataSet : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void stateMachine_data();
    void stateMachine();
    void closedSetRefusesEverything();
    void keyGivenOnlyAtStore();
    void storedRowIsReadBack();
    void requiredColumnRefusedBeforeSending();
    void databaseRefusalKeepsEditing();
    void textWidthCountedAsTheServerDoes_data();
    void textWidthCountedAsTheServerDoes();
    void largeTableCountsAndPages();
    void firstScreenComesBeforeTheCount();
    void overtakenCountIsDropped();
    void readingOnBeforeTheCount();
    void refreshKeepsTheRecordWhileCounting();
    void locateFindsFarRowsAndKeepsPositionOnMiss();
    void farLocateShowsTheRowBeforeItsPlace();
    void countedOnDemandMovesWithoutCounting();
    void farRefresh_data();
    void farRefresh();
    void refreshKeepsRecordOrGoesToNearest();
    void refreshWhileEditingKeepsTheEdit();
    void storeOfARowDeletedElsewhereIsRefused();
    void storeAfterAnotherWorkstation_data();
    void storeAfterAnotherWorkstation();
    void masterDetailFollowsAndFillsNewRows();
    void linkAndUnlinkWhileOpen();
    void replacedStatementKeepsItsOrder();
    void walkedThroughInPagesOfAnySize_data();
    void walkedThroughInPagesOfAnySize();
    void filterRestrictsRows();
    void lookupFieldShowsNameReadOnly();
    void tableWithoutKeyUpdatesOneRow();
    void sharedTransactionCommitsLater();
    void beforePostCanChangeAndAbort();
    void modelFollowsSetAndPassesTester();
    void dataSourceSignalsEveryChange();
    void lostConnectionKeepsSetsAndEdits();

private:
    // Owns the database the tests run against; storeAfterAnotherWorkstation swaps it for a
    // server-backed one.
    std::unique_ptr<TestDatabase> database_;
    // Opened on database_, and released before it both in cleanup and before database_ is
    // replaced.
    std::unique_ptr<db::Connection> connection_;
};

// Runs before every test and every data row, so each starts on a fresh database that earlier rows
// cannot have touched. textWidthCountedAsTheServerDoes relies on this to create TB_WIDTHS once per
// row.
void TestDataSet::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("work");
    QVERIFY(connection_->isOpen());
}

// Releases in reverse order of creation: the connection first, then the database under it.
void TestDataSet::cleanup() {
    connection_.reset();
    database_.reset();
}

// Each row names a starting state, an operation, the state expected afterwards and the refusal
// expected in lastError, with an empty refusal meaning the operation must succeed. The last two
// rows start from an appended doctor whose NOM_MEDECIN is still empty, so storing it is refused
// with requiredFieldMessage and the set stays in Insert.
void TestDataSet::stateMachine_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<DataSetState>("expected");
    QTest::addColumn<QString>("refusal");

    const auto browse = DataSetState::Browse;
    const auto edit = DataSetState::Edit;
    const auto insert = DataSetState::Insert;
    QTest::newRow("browse edit") << "browse"
                                 << "edit" << edit << "";
    QTest::newRow("browse append") << "browse"
                                   << "append" << insert << "";
    QTest::newRow("browse insert") << "browse"
                                   << "insert" << insert << "";
    QTest::newRow("browse setValue") << "browse"
                                     << "setValue" << edit << "";
    // Posting or cancelling with nothing pending is accepted and leaves the set browsing.
    QTest::newRow("browse post") << "browse"
                                 << "post" << browse << "";
    QTest::newRow("browse cancel") << "browse"
                                   << "cancel" << browse << "";
    QTest::newRow("edit post") << "edit"
                               << "post" << browse << "";
    QTest::newRow("edit cancel") << "edit"
                                 << "cancel" << browse << "";
    // Moving while editing stores the edit first. The edit only set FIXE, so the store succeeds
    // and the set browses the next doctor.
    QTest::newRow("edit next stores") << "edit"
                                      << "next" << browse << "";
    // A refresh keeps a pending edit rather than dropping it.
    QTest::newRow("edit refresh keeps") << "edit"
                                        << "refresh" << edit << "";
    QTest::newRow("insert cancel") << "insert"
                                   << "cancel" << browse << "";
    // Removing a row that was never stored cancels the insertion; nothing is deleted from the
    // table.
    QTest::newRow("insert delete cancels") << "insert"
                                           << "delete" << browse << "";
    QTest::newRow("insert post empty required")
        << "insert"
        << "post" << insert << DataSet::requiredFieldMessage("NOM_MEDECIN");
    // Appending again first tries to store the pending row. That fails on the empty NOM_MEDECIN,
    // so no second row is started and the first keeps its Insert state.
    QTest::newRow("insert append stores first")
        << "insert"
        << "append" << insert << DataSet::requiredFieldMessage("NOM_MEDECIN");
}

void TestDataSet::stateMachine() {
    QFETCH(QString, start);
    QFETCH(QString, operation);
    QFETCH(DataSetState, expected);
    QFETCH(QString, refusal);

    // Two doctors, so the set opens on a current row and next has a row to move to.
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES ('BENALI', 'KARIM', 'GENERALISTE')");
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES ('MOREAU', 'CLAIRE', 'PEDIATRE')");
    // Opens on the first doctor in Browse, the state every row's setup starts from.
    DataSet doctors(connection_.get());
    doctors.setTableName("TB_MEDECIN");
    // CODE_MEDECIN is drawn from the generator when a new row is stored.
    doctors.setKeyGenerator("CODE_MEDECIN", "GEN_TB_MEDECIN_ID");
    QVERIFY(doctors.open());
    // setValue from Browse enters Edit by itself, as the "browse setValue" row expects, so it
    // reaches the edit start.
    if (start == "edit")
        QVERIFY(doctors.setValue("FIXE", "021000000"));
    else if (start == "insert")
        QVERIFY(doctors.append());

    // Starts true so that cancel, which returns nothing, counts as accepted.
    bool ok = true;
    if (operation == "edit")
        ok = doctors.edit();
    else if (operation == "append")
        ok = doctors.append();
    else if (operation == "insert")
        ok = doctors.insert();
    else if (operation == "setValue")
        ok = doctors.setValue("SITE", "cabinet.example");
    else if (operation == "post")
        ok = doctors.post();
    else if (operation == "cancel")
        doctors.cancel();
    else if (operation == "next")
        ok = doctors.next();
    else if (operation == "refresh")
        ok = doctors.refresh();
    else if (operation == "delete")
        ok = doctors.remove();

    QCOMPARE(doctors.state(), expected);
    // The operation must report failure exactly when a refusal text is expected.
    QCOMPARE(ok, refusal.isEmpty());
    QCOMPARE(doctors.lastError(), refusal);
    // Nothing was lost or added on the way.
    QVariant count;
    // Every row must leave the table at two doctors. Cancelled and refused inserts never reach it,
    // a removed insertion deletes nothing, and posted edits only update rows that already exist.
    QVERIFY(db::scalar(connection_->handle(), "SELECT COUNT(*) FROM TB_MEDECIN", {}, &count));
    QCOMPARE(count.toInt(), 2);
}

// An unopened set. Each of the operations (moving, appending, editing, storing, removing,
// refreshing or searching) returns false with closedSetMessage, and none of them opens the set or
// changes its state.
void TestDataSet::closedSetRefusesEverything() {
    auto patients = patientTable(connection_.get());
    const std::vector<std::function<bool()>> operations = {
        [&] { return patients->first(); },
        [&] { return patients->next(); },
        [&] { return patients->last(); },
        [&] { return patients->append(); },
        [&] { return patients->edit(); },
        [&] { return patients->post(); },
        [&] { return patients->remove(); },
        [&] { return patients->refresh(); },
        [&] { return patients->setValue("NOM_PATIENT", "X"); },
        [&] { return patients->locate("CODE_PATIENT", "1/2026"); },
    };
    // Each lambda captures patients by reference and runs only here, one at a time, so each
    // failure is checked against the message it left.
    for (const auto& operation : operations) {
        QVERIFY(!operation());
        QCOMPARE(patients->lastError(), DataSet::closedSetMessage());
    }
    QCOMPARE(patients->state(), DataSetState::Inactive);
}

void TestDataSet::keyGivenOnlyAtStore() {
    // A new waiting-room row has no key until it is stored; the key comes from the generator at
    // post, not at append.
    DataSet waiting(connection_.get());
    waiting.setTableName("TB_SALLE_ATTENTE");
    waiting.setKeyGenerator("CODE", "GEN_TB_SALLE_ATTENTE_ID");
    QVERIFY(waiting.open());
    QVERIFY(waiting.append());
    QVERIFY(waiting.setValue("NOM_PATIENT", "HADDAD"));
    QVERIFY(waiting.value("CODE").isNull());
    // A second workstation takes a number meanwhile: ours comes after it.
    qint64 taken = 0;
    // Advances the generator between append and post. If this call takes t, the row posted
    // afterwards gets t+1, while a key drawn at append would have come before t.
    QVERIFY(db::nextGeneratorValue(connection_->handle(), "GEN_TB_SALLE_ATTENTE_ID", &taken));
    QVERIFY2(waiting.post(), qPrintable(waiting.lastError()));
    QCOMPARE(waiting.value("CODE").toLongLong(), taken + 1);
    // The database's own default applies to the column left empty.
    QCOMPARE(waiting.value("EXAMEN").toInt(), -1);
}

void TestDataSet::storedRowIsReadBack() {
    // Three patients come first, so the appended fourth sorts last: index 3, with a count of 4
    // after post.
    addPatients(connection_->handle(), 3);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    QVERIFY(patients->append());
    patients->setValue("CODE_PATIENT", "4/2026");
    patients->setValue("NOM_PATIENT", "AMRANI");
    patients->setValue("PRENOM_PATIENT", "YASMINE");
    patients->setValue("SEXE", "FEMININ");
    // Thirty years ago plus one day means the thirtieth birthday is tomorrow, so the AGE read back
    // is 29. Moving the birth one day earlier below puts the birthday on today, and AGE becomes
    // 30.
    const QDate birth = QDate::currentDate().addYears(-30).addDays(1);
    patients->setValue("DATE_NAISSANCE", birth);
    // AGE has no value before the store; it appears only in the row read back.
    QVERIFY(patients->value("AGE").isNull());
    QVERIFY2(patients->post(), qPrintable(patients->lastError()));

    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("4/2026"));
    QCOMPARE(patients->currentIndex(), 3);
    QCOMPARE(patients->recordCount(), 4);
    QCOMPARE(patients->value("AGE").toInt(), 29);
    // CODE_PATIENT_INT and DATE_ENREGISTREMENT were never set here, so their values come from the
    // row read back after the store.
    QVERIFY(patients->value("CODE_PATIENT_INT").toInt() > 0);
    QCOMPARE(patients->value("DATE_ENREGISTREMENT").toDate(), QDate::currentDate());

    // An edit is read back too.
    QVERIFY(patients->setValue("DATE_NAISSANCE", birth.addDays(-1)));
    QVERIFY(patients->post());
    QCOMPARE(patients->value("AGE").toInt(), 30);

    // Control characters never reach the database, whatever typed them; line breaks do.
    QVERIFY(patients->setValue("ADRESSE", QString("12 RUE\x01 DES\x1b ROSES\tORAN")));
    QVERIFY(patients->setValue("ANTECEDENT_MEDICAUX", QString("ASTHME\nDIABETE\x07")));
    QVERIFY(patients->post());
    // Read straight from the table through the connection, not from the set, so the stripping is
    // checked in what was actually stored.
    QCOMPARE(sqlValue(connection_->handle(), "SELECT ADRESSE || '|' || ANTECEDENT_MEDICAUX FROM "
                                             "TB_PATIENT WHERE CODE_PATIENT = '4/2026'")
                 .toString(),
             QString("12 RUE DES ROSESORAN|ASTHME\nDIABETE"));
    // AGE is read back from the database and cannot be written through the set.
    QVERIFY(!patients->setValue("AGE", 12));
}

void TestDataSet::requiredColumnRefusedBeforeSending() {
    // No patients exist, so code 1 cannot clash and the only fault is the empty first name.
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    QVERIFY(patients->append());
    patients->setValue("CODE_PATIENT", "1/2026");
    patients->setValue("NOM_PATIENT", "AMRANI");
    // An empty string is treated as no value for this required column.
    patients->setValue("PRENOM_PATIENT", "");
    patients->setValue("SEXE", "FEMININ");
    patients->setValue("DATE_NAISSANCE", QDate(1990, 1, 2));
    // Refused before sending: the set stays in Insert with everything typed, and CODE_PATIENT_INT
    // stays null because no row was read back.
    QVERIFY(!patients->post());
    QCOMPARE(patients->lastError(), DataSet::requiredFieldMessage("PRENOM_PATIENT"));
    QCOMPARE(patients->state(), DataSetState::Insert);
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("AMRANI"));
    QVERIFY(patients->value("CODE_PATIENT_INT").isNull());
    // Once the first name is filled, the same pending row stores without being retyped.
    patients->setValue("PRENOM_PATIENT", "NADIA");
    QVERIFY2(patients->post(), qPrintable(patients->lastError()));
}

void TestDataSet::databaseRefusalKeepsEditing() {
    addPatients(connection_->handle(), 1);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // Over the column's width: refused before it is sent.
    QVERIFY(patients->setValue("NOM_PATIENT", QString(40, 'X')));
    QVERIFY(!patients->post());
    QCOMPARE(patients->lastError(), DataSet::tooLongMessage("NOM_PATIENT", 30, 40));
    QCOMPARE(patients->state(), DataSetState::Edit);
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString(40, 'X'));

    // Appending stores the edit first; it fails again and nothing moves.
    QVERIFY(!patients->append());
    QCOMPARE(patients->state(), DataSetState::Edit);
    // The failed store leaves the edit in place, so it has to be cancelled before a new row can be
    // appended.
    patients->cancel();

    // A duplicate key is refused with the database's text, and the row stays typed.
    QVERIFY(patients->append());
    // Patient 1 already holds this code, so only the server can refuse the row.
    for (const auto& [field, value] :
         std::vector<std::pair<QString, QVariant>>{{"CODE_PATIENT", "1/2026"},
                                                   {"NOM_PATIENT", "B"},
                                                   {"PRENOM_PATIENT", "C"},
                                                   {"SEXE", "MASCULIN"},
                                                   {"DATE_NAISSANCE", QDate(2000, 1, 1)}})
        patients->setValue(field, value);
    QVERIFY(!patients->post());
    // The text comes from the database, so either wording of a primary key or unique violation is
    // accepted.
    QVERIFY2(patients->lastError().contains("PRIMARY", Qt::CaseInsensitive) ||
                 patients->lastError().contains("unique", Qt::CaseInsensitive),
             qPrintable(patients->lastError()));
    QCOMPARE(patients->state(), DataSetState::Insert);
}

// The set refuses a text over its column's width before sending it, with the field and the
// width, and lets through what the database stores whole. UTF8 counts characters (an emoji is
// one, though two UTF-16 units here); NONE counts the UTF-8 bytes it is sent, and what goes
// past them the driver would cut without a word, even inside a character.
void TestDataSet::textWidthCountedAsTheServerDoes_data() {
    // Each row gives the column (U or N of TB_WIDTHS, both four wide), the text, and whether the
    // server stores it whole. For N, é is two UTF-8 bytes, so two fit in 4 but three need 6, and a
    // plus the four-byte emoji needs 5. For U, abc plus the emoji is four characters and fits,
    // while one more letter makes five.
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fits");
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("UTF8, full") << "U"
                                << "abcd" << true;
    QTest::newRow("UTF8, accents are characters") << "U" << QString::fromUtf8("éééé") << true;
    QTest::newRow("UTF8, an emoji is one") << "U"
                                           << "abc" + emoji << true;
    QTest::newRow("UTF8, one too many") << "U"
                                        << "abc" + emoji + "d" << false;
    QTest::newRow("NONE, bytes") << "N" << QString::fromUtf8("éé") << true;
    QTest::newRow("NONE, too many bytes") << "N" << QString::fromUtf8("ééé") << false;
    QTest::newRow("NONE, an emoji is four") << "N"
                                            << "a" + emoji << false;
}

void TestDataSet::textWidthCountedAsTheServerDoes() {
    QFETCH(QString, column);
    QFETCH(QString, text);
    QFETCH(bool, fits);
    QSqlDatabase handle = connection_->handle();
    // Created once per data row, which works because init gives each row a fresh database.
    VERIFY_SQL(handle, "CREATE TABLE TB_WIDTHS (K INTEGER NOT NULL PRIMARY KEY, "
                       "U VARCHAR(4), N VARCHAR(4) CHARACTER SET NONE)");
    // What the connection makes of the text sent as it is.
    const bool storedWhole =
        db::exec(handle, "INSERT INTO TB_WIDTHS (K, " + column + ") VALUES (1, :t)",
                 {{"t", text}}) &&
        sqlValue(handle, "SELECT " + column + " FROM TB_WIDTHS").toString() == text;
    QCOMPARE(storedWhole, fits);
    // Emptied so the set's own row with key 1 does not clash with this one.
    VERIFY_SQL(handle, "DELETE FROM TB_WIDTHS");

    DataSet set(connection_.get());
    set.setTableName("TB_WIDTHS");
    QVERIFY(set.open());
    QVERIFY(set.append());
    QVERIFY(set.setValue("K", 1));
    QVERIFY(set.setValue(column, text));
    // The set's width rule must agree with what the server just did, and post must succeed exactly
    // when the text fits.
    QCOMPARE(set.fieldWidth(column).fits(text), fits);
    QCOMPARE(set.post(), fits);
    if (fits) {
        QCOMPARE(sqlValue(handle, "SELECT " + column + " FROM TB_WIDTHS").toString(), text);
    } else {
        // The message carries the limit 4 and the width's own count of the text: characters for U,
        // bytes for N. So ééé in N reports 6.
        QCOMPARE(set.lastError(),
                 DataSet::tooLongMessage(column, 4, set.fieldWidth(column).count(text)));
        // The refused text stays in the record so it can be corrected.
        QCOMPARE(set.value(column).toString(), text);
    }
}

void TestDataSet::largeTableCountsAndPages() {
    addPatients(connection_->handle(), 2500);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // The full count arrives later through the event loop, so QTRY_COMPARE keeps polling until it
    // reads 2500.
    QTRY_COMPARE(patients->recordCount(), 2500);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("1/2026"));
    // last places the set on index 2499 and raises eof at once, without a further next.
    QVERIFY(patients->last());
    QVERIFY(patients->eof());
    QCOMPARE(patients->currentIndex(), 2499);
    // In this order index i holds code i+1. The indices checked next sit on both sides of 1250,
    // half of 2500, and of 100, the number of rows the open first holds.
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("2500/2026"));
    // Read backwards from the end and forwards from the start, the rows meet in order.
    for (int index : {2499, 1800, 1251, 1250, 1249, 101, 100, 99, 0})
        QCOMPARE(patients->valueAt(index, "CODE_PATIENT").toString(),
                 QStringLiteral("%1/2026").arg(index + 1));
    // next past the last row still returns true but stays on index 2499 with eof set.
    QVERIFY(patients->next());
    QVERIFY(patients->eof());
    QCOMPARE(patients->currentIndex(), 2499);
}

void TestDataSet::firstScreenComesBeforeTheCount() {
    addPatients(connection_->handle(), 250);
    auto patients = patientTable(connection_.get());
    db::DataSource source(patients.get());
    ui::Navigator navigator;
    navigator.setDataSource(&source);
    navigator.setInfoPanelVisible(true);
    // Created before open so the later emission is not missed.
    QSignalSpy counted(patients.get(), &DataSet::countChanged);

    QVERIFY(patients->open());
    // The count is delivered to the event loop, never in the middle of the open.
    QVERIFY(!patients->isCountKnown());
    // Partial: only the first 100 rows are held, and the navigator shows this as 100 with a plus
    // sign.
    QVERIFY(patients->isCountPartial());
    QCOMPARE(patients->recordCount(), 100);
    QCOMPARE(patients->valueAt(99, "CODE_PATIENT").toString(), QString("100/2026"));
    QCOMPARE(navigator.infoText(), QString("1 sur 100+"));

    // Spins the event loop until the count arrives; the current row must not move meanwhile.
    QVERIFY(counted.wait());
    QVERIFY(patients->isCountKnown());
    QCOMPARE(patients->recordCount(), 250);
    // The signal's first argument is 100, the partial figure held until then.
    QCOMPARE(counted.first().first().toInt(), 100);
    QCOMPARE(navigator.infoText(), QString("1 sur 250"));
    QCOMPARE(patients->currentIndex(), 0);
}

void TestDataSet::overtakenCountIsDropped() {
    addPatients(connection_->handle(), 250);
    auto patients = patientTable(connection_.get());
    QSignalSpy counted(patients.get(), &DataSet::countChanged);
    // A fast typist: three statements before the first count can arrive.
    for (int above : {0, 50, 120}) {
        // The first pass closes a set that was never opened. Each pass replaces the statement and
        // opens on its first 100 rows before any count can come back.
        patients->close();
        patients->setSql("SELECT * FROM TB_PATIENT WHERE CODE_PATIENT_INT > :n");
        patients->setParam("n", above);
        QVERIFY(patients->open());
        QCOMPARE(patients->recordCount(), 100);
    }
    // Counts for 250, 200 and 130 rows were asked for in turn. Only the last statement's count,
    // 250 minus 120, is kept.
    QVERIFY(counted.wait());
    QCOMPARE(patients->recordCount(), 130);
    // Waits past any late answer for the two overtaken statements. Exactly one countChanged must
    // have come, and the count must still be 130.
    QTest::qWait(200);
    QCOMPARE(counted.count(), 1);
    QCOMPARE(patients->recordCount(), 130);
}

void TestDataSet::readingOnBeforeTheCount() {
    addPatients(connection_->handle(), 250);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // 120 steps from index 0 reach index 120, patient 121. That is past the first 100 rows held,
    // so a second hundred is read and the known rows reach 200 while the count is still unknown.
    for (int row = 1; row <= 120; ++row)
        QVERIFY(patients->next());
    QCOMPARE(patients->currentIndex(), 120);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("121/2026"));
    QCOMPARE(patients->recordCount(), 200);
    QVERIFY(!patients->isCountKnown());
    // Reading the last page learns the count on the way.
    QVERIFY(patients->fetchMore());
    QVERIFY(patients->isCountKnown());
    QCOMPARE(patients->recordCount(), 250);
    // With every row held, there is nothing more to fetch.
    QVERIFY(!patients->fetchMore());
    // The end needs the count: "last" counts at once rather than guess.
    patients->close();
    QVERIFY(patients->open());
    // After reopening the count is unknown again, and last has to learn it before placing the set
    // on index 249.
    QVERIFY(patients->last());
    QCOMPARE(patients->currentIndex(), 249);
    QVariant code;
    // lastValue reads a field of the last row, here patient 250's code.
    QVERIFY(patients->lastValue("CODE_PATIENT", &code));
    QCOMPARE(code.toString(), QString("250/2026"));
}

void TestDataSet::refreshKeepsTheRecordWhileCounting() {
    addPatients(connection_->handle(), 250);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // Patient 150 sits at index 149, inside the second hundred.
    QVERIFY(patients->locate("CODE_PATIENT", "150/2026"));
    QCOMPARE(patients->currentIndex(), 149);
    // Another workstation registers a patient who sorts first.
    auto other = database_->connect("other");
    // With CODE_PATIENT_INT 0, below every patient addPatients created, the new row sorts ahead of
    // all of them.
    VERIFY_SQL(other->handle(),
               "INSERT INTO TB_PATIENT (CODE_PATIENT, CODE_PATIENT_INT, NOM_PATIENT, "
               "PRENOM_PATIENT, SEXE, DATE_NAISSANCE) VALUES ('0/2026', 0, 'A', 'B', 'FEMININ', "
               "DATE '1990-01-01')");
    QSignalSpy counted(patients.get(), &DataSet::countChanged);
    // The record is found again by itself, not by its index. One row now sorts before it, so
    // patient 150 moves from index 149 to 150.
    QVERIFY(patients->refresh());
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("150/2026"));
    QCOMPARE(patients->currentIndex(), 150);
    // The former count stands until the new one comes; neither says "+".
    QCOMPARE(patients->recordCount(), 250);
    QVERIFY(!patients->isCountPartial());
    // When the new count of 251 arrives, the record still stays on patient 150.
    QVERIFY(counted.wait());
    QCOMPARE(patients->recordCount(), 251);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("150/2026"));
}

void TestDataSet::locateFindsFarRowsAndKeepsPositionOnMiss() {
    addPatients(connection_->handle(), 1500);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // Patient 1234 lies far past the first 100 rows read, yet locate reaches it at index 1233.
    QVERIFY(patients->locate("CODE_PATIENT", "1234/2026"));
    QCOMPARE(patients->currentIndex(), 1233);
    // Every field must match: NOM77 with PRENOM is patient 77, at index 76.
    QVERIFY(patients->locate(QStringList{"NOM_PATIENT", "PRENOM_PATIENT"},
                             QVariantList{"NOM77", "PRENOM"}));
    QCOMPARE(patients->currentIndex(), 76);
    // A miss returns false and leaves the set on patient 77.
    QVERIFY(!patients->locate("CODE_PATIENT", "9999/2026"));
    QCOMPARE(patients->currentIndex(), 76);
    // Text longer than the column finds nothing rather than failing.
    QVERIFY(!patients->locate("CODE_PATIENT", QString(20, '9')));
}

// A set whose count nobody sees is placed and moved to its ends without a count: the
// navigator's steps all work, and nothing is counted behind them.
void TestDataSet::countedOnDemandMovesWithoutCounting() {
    addPatients(connection_->handle(), 6000);
    auto patients = patientTable(connection_.get());
    // Set before open, so even the first open makes no count.
    patients->setCountOnDemand(true);
    db::DataSource source(patients.get());
    ui::Navigator navigator;
    navigator.setDataSource(&source);
    QVERIFY(patients->open());
    QVERIFY(patients->locate("CODE_PATIENT", "3500/2026"));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("3500/2026"));
    // Gives any background work time to run. Afterwards neither the place nor the count may have
    // been learnt.
    QTest::qWait(200);
    QVERIFY(!patients->isPositionKnown());
    QVERIFY(!patients->isCountKnown());
    // Prior from an unplaced record still reaches patient 3499.
    QVERIFY(navigator.click(ui::Navigator::Prior));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("3499/2026"));

    // Last reaches patient 6000 without a count and raises eof.
    QVERIFY(navigator.click(ui::Navigator::Last));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("6000/2026"));
    QVERIFY(patients->eof());
    QVERIFY(navigator.click(ui::Navigator::Prior));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("5999/2026"));
    QVERIFY(navigator.click(ui::Navigator::Next));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("6000/2026"));
    // Past the last one: the end is learnt where it was met.
    navigator.click(ui::Navigator::Next);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("6000/2026"));
    // The Next button is disabled once the end is known.
    QVERIFY(!navigator.button(ui::Navigator::Next)->isEnabled());
    // Back a page and more, read beside the rows held.
    for (int step = 0; step < 250; ++step)
        QVERIFY(navigator.click(ui::Navigator::Prior));
    // 250 steps back from 6000 give 5750, more than a page away from where the set came in at the
    // end.
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("5750/2026"));

    // First and Next go back to patients 1 and 2 without any count having been made.
    QVERIFY(navigator.click(ui::Navigator::First));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("1/2026"));
    QVERIFY(navigator.click(ui::Navigator::Next));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("2/2026"));
}

void TestDataSet::farLocateShowsTheRowBeforeItsPlace() {
    addPatients(connection_->handle(), 6000);
    auto patients = patientTable(connection_.get());
    db::DataSource source(patients.get());
    ui::Navigator navigator;
    navigator.setDataSource(&source);
    // The info panel is shown so its text can be checked once the place and the count are known.
    navigator.setInfoPanelVisible(true);
    QVERIFY(patients->open());
    // Far from both ends of an uncounted set: shown among its neighbours before its place is
    // known, and the place counted later moves the rows, not the record.
    QVERIFY(patients->locate("CODE_PATIENT", "3500/2026"));
    QVERIFY(!patients->isPositionKnown());
    // A provisional index, because the set does not yet know how many rows precede patient 3500.
    // It must differ from 3499, which shows that nothing was counted first.
    const int guessed = patients->currentIndex();
    QVERIFY(guessed != 3499);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("3500/2026"));
    // The neighbours on each side are already there, read around the record rather than from the
    // start.
    QCOMPARE(patients->valueAt(guessed - 1, "CODE_PATIENT").toString(), QString("3499/2026"));
    QCOMPARE(patients->valueAt(guessed + 1, "CODE_PATIENT").toString(), QString("3501/2026"));
    // Read on beside it, a page away, through the order's index.
    QVERIFY(patients->fetchMore());
    QCOMPARE(patients->valueAt(guessed + 150, "CODE_PATIENT").toString(), QString("3650/2026"));

    // Once the place is known, the index moves to 3499 and the rows held move with it, so index
    // 3649 holds 3650. The record itself stays put.
    QTRY_VERIFY(patients->isPositionKnown());
    QCOMPARE(patients->currentIndex(), 3499);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("3500/2026"));
    QCOMPARE(patients->valueAt(3649, "CODE_PATIENT").toString(), QString("3650/2026"));
    QTRY_VERIFY(patients->isCountKnown());
    QCOMPARE(patients->recordCount(), 6000);
    // Place 3500 of 6000, with no plus sign now that the count is complete.
    QCOMPARE(navigator.infoText(), QString("3500 sur 6000"));

    // A place still being counted when the statement changes is never applied.
    QVERIFY(patients->locate("CODE_PATIENT", "4500/2026"));
    QCOMPARE(patients->currentIndex(), 4499); // the count is known: placed from the end
    QVERIFY(patients->isPositionKnown());
    patients->close();
    QVERIFY(patients->open());
    // After reopening, the place of patient 3000 is still being counted when the set closes again.
    QVERIFY(patients->locate("CODE_PATIENT", "3000/2026"));
    QVERIFY(!patients->isPositionKnown());
    patients->close();
    // The new statement has 100 rows, patients 5901 to 6000. The stale place, 2999, must not move
    // the set off index 0.
    patients->setSql("SELECT * FROM TB_PATIENT WHERE CODE_PATIENT_INT > :n");
    patients->setParam("n", 5900);
    QVERIFY(patients->open());
    QCOMPARE(patients->recordCount(), 100);
    QTRY_VERIFY(patients->isCountKnown());
    // Waits past the old answer; the count and the position must stay those of the new statement.
    QTest::qWait(100);
    QCOMPARE(patients->recordCount(), 100);
    QCOMPARE(patients->currentIndex(), 0);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("5901/2026"));
}

void TestDataSet::farRefresh_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    // Three patients who sort first: the record stays and learns its new place.
    QTest::newRow("rows before it") << "INSERT INTO TB_PATIENT (CODE_PATIENT, CODE_PATIENT_INT, "
                                       "NOM_PATIENT, PRENOM_PATIENT, SEXE, DATE_NAISSANCE) "
                                       "SELECT FIRST 3 'A' || CODE_PATIENT, -CODE_PATIENT_INT, "
                                       "'A', 'B', 'FEMININ', DATE '1990-01-01' FROM TB_PATIENT"
                                    << "3500/2026" << 3502 << 6003;
    // The record itself deleted: the next one takes its place.
    QTest::newRow("record deleted") << "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '3500/2026'"
                                    << "3501/2026" << 3499 << 5999;
}

void TestDataSet::farRefresh() {
    QFETCH(QString, change);
    QFETCH(QString, shown);
    QFETCH(int, index);
    QFETCH(int, count);
    addPatients(connection_->handle(), 6000);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    QVERIFY(patients->locate("CODE_PATIENT", "3500/2026"));
    // Both the place and the count must be known before the change, so the refresh starts from a
    // settled index.
    QTRY_VERIFY(patients->isPositionKnown() && patients->isCountKnown());
    QCOMPARE(patients->currentIndex(), 3499);

    auto other = database_->connect("other");
    // The change comes from another connection, so the set only sees it through the refresh.
    VERIFY_SQL(other->handle(), change);
    QVERIFY(patients->refresh());
    // At once, without counting: the record where it stood, its neighbours read by the index.
    QCOMPARE(patients->currentIndex(), 3499);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), shown);
    // The row after the shown one is its successor by code: 3501 after 3500, or 3502 after 3501
    // once 3500 is gone.
    QCOMPARE(patients->valueAt(3500, "CODE_PATIENT").toString(),
             QStringLiteral("%1/2026").arg(shown.section('/', 0, 0).toInt() + 1));
    // Once recounted, the index and the count take the data row's values while the shown record
    // stays the same.
    QTRY_VERIFY(patients->isPositionKnown() && patients->isCountKnown());
    QCOMPARE(patients->currentIndex(), index);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), shown);
    QCOMPARE(patients->recordCount(), count);
}

void TestDataSet::refreshKeepsRecordOrGoesToNearest() {
    addPatients(connection_->handle(), 5);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // Patient 4 is at index 3 of 5.
    QVERIFY(patients->locate("CODE_PATIENT", "4/2026"));

    auto other = database_->connect("other");
    VERIFY_SQL(other->handle(), "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '2/2026'");
    // With patient 2 gone, patient 4 stays current and moves up to index 2 of 4.
    QVERIFY(patients->refresh());
    QCOMPARE(patients->recordCount(), 4);
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("4/2026"));
    QCOMPARE(patients->currentIndex(), 2);

    VERIFY_SQL(other->handle(), "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '4/2026'");
    // With the record itself gone, the following patient, 5, takes its place.
    QVERIFY(patients->refresh());
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("5/2026"));

    VERIFY_SQL(other->handle(), "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '5/2026'");
    // With patient 5 gone and nothing after it, the set falls back to the one before, patient 3.
    QVERIFY(patients->refresh());
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("3/2026"));
}

void TestDataSet::refreshWhileEditingKeepsTheEdit() {
    addPatients(connection_->handle(), 2);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // Enters Edit on patient 1 before the other connection adds a row.
    QVERIFY(patients->setValue("PROFESSION", "INFIRMIERE"));
    auto other = database_->connect("other");
    // With n of 0 the block inserts nothing on the other connection.
    addPatients(other->handle(), 0);
    VERIFY_SQL(other->handle(),
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES ('3/2026', 'Z', 'Z', 'MASCULIN', DATE '2001-01-01')");
    // The refresh re-reads the rows, now 3, yet keeps the edit pending on patient 1.
    QVERIFY(patients->refresh());
    QCOMPARE(patients->state(), DataSetState::Edit);
    QCOMPARE(patients->recordCount(), 3);
    QCOMPARE(patients->value("PROFESSION").toString(), QString("INFIRMIERE"));
    // The store after the refresh still goes to patient 1, as the read through the connection
    // confirms.
    QVERIFY(patients->post());
    QVariant stored;
    QVERIFY(db::scalar(connection_->handle(),
                       "SELECT PROFESSION FROM TB_PATIENT WHERE CODE_PATIENT = '1/2026'", {},
                       &stored));
    QCOMPARE(stored.toString(), QString("INFIRMIERE"));
}

void TestDataSet::storeOfARowDeletedElsewhereIsRefused() {
    addPatients(connection_->handle(), 2);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    QVERIFY(patients->setValue("PROFESSION", "BOULANGER"));
    auto other = database_->connect("other");
    // Patient 1 is deleted while it is being edited here.
    VERIFY_SQL(other->handle(), "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '1/2026'");
    // The store is refused with this text, and the edit stays so the user can act on it.
    QVERIFY(!patients->post());
    QCOMPARE(patients->lastError(),
             QString("L'enregistrement a été modifié ou supprimé par un autre poste"));
    QCOMPARE(patients->state(), DataSetState::Edit);
    QCOMPARE(patients->value("PROFESSION").toString(), QString("BOULANGER"));
}

void TestDataSet::storeAfterAnotherWorkstation_data() {
    QTest::addColumn<QString>("before");    // the row as both workstations read it
    QTest::addColumn<QString>("elsewhere"); // what the other workstation stores meanwhile
    QTest::addColumn<bool>("stored");       // whether this workstation's store goes through
    QTest::addColumn<QString>("adresse");   // the row afterwards
    QTest::addColumn<QString>("profession");
    // This workstation changes the profession to BOULANGER.
    QTest::newRow("another column") << ""
                                    << "ADRESSE = '2 RUE B'" << true << "2 RUE B"
                                    << "BOULANGER";
    // The other workstation stored the same column after it was read, whether it was empty or
    // filled at that point. The store is refused and MACON stays.
    QTest::newRow("same column, read empty") << ""
                                             << "PROFESSION = 'MACON'" << false << ""
                                             << "MACON";
    QTest::newRow("same column, read filled") << "PROFESSION = 'INFIRMIERE'"
                                              << "PROFESSION = 'MACON'" << false << ""
                                              << "MACON";
    // Emptying counts as a change too: the store is refused and the profession stays empty.
    QTest::newRow("same column emptied") << "PROFESSION = 'INFIRMIERE'"
                                         << "PROFESSION = NULL" << false << ""
                                         << "";
    // Because PROFESSION was also changed, the ADRESSE change does not let this store through.
    // After re-reading, both of the other workstation's values show.
    QTest::newRow("both columns, then ours")
        << ""
        << "ADRESSE = '2 RUE B', PROFESSION = 'MACON'" << false << "2 RUE B"
        << "MACON";
}

// Two workstations through the server: a store never overwrites what the other stored after
// this one read the row.
void TestDataSet::storeAfterAnotherWorkstation() {
    QFETCH(QString, before);
    QFETCH(QString, elsewhere);
    QFETCH(bool, stored);
    QFETCH(QString, adresse);
    QFETCH(QString, profession);
    // The connection is released before the database it was opened on is replaced by the Server
    // variant.
    connection_.reset();
    database_ = std::make_unique<TestDatabase>(TestDatabase::Server);
    connection_ = database_->connect("work");
    addPatients(connection_->handle(), 2);
    // Puts the row in the state both workstations read before either changes it.
    if (!before.isEmpty())
        VERIFY_SQL(connection_->handle(),
                   "UPDATE TB_PATIENT SET " + before + " WHERE CODE_PATIENT = '1/2026'");
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    // This edit is made, but not stored, before the other workstation's update.
    QVERIFY(patients->setValue("PROFESSION", "BOULANGER"));
    auto other = database_->connect("other");
    VERIFY_SQL(other->handle(),
               "UPDATE TB_PATIENT SET " + elsewhere + " WHERE CODE_PATIENT = '1/2026'");

    QCOMPARE(patients->post(), stored);
    // A conflict is flagged exactly when the store is refused.
    QCOMPARE(patients->isPostConflict(), !stored);
    if (!stored) {
        QCOMPARE(patients->lastError(),
                 QString("L'enregistrement a été modifié ou supprimé par un autre poste"));
        QCOMPARE(patients->state(), DataSetState::Edit);
        QCOMPARE(patients->value("PROFESSION").toString(), QString("BOULANGER"));
        // Re-reading drops the edit and shows the row as the other workstation left it.
        QVERIFY2(patients->reread(), qPrintable(patients->lastError()));
        QCOMPARE(patients->state(), DataSetState::Browse);
        QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("1/2026"));
    }
    QCOMPARE(patients->value("PROFESSION").toString(), profession);
    QCOMPARE(patients->value("ADRESSE").toString(), adresse);
    QVariant inBase;
    // Read through the other connection, so what the server holds must match what the set shows.
    QVERIFY(db::scalar(other->handle(),
                       "SELECT PROFESSION FROM TB_PATIENT WHERE CODE_PATIENT = '1/2026'", {},
                       &inBase));
    QCOMPARE(inBase.toString(), profession);
}

void TestDataSet::masterDetailFollowsAndFillsNewRows() {
    addPatients(connection_->handle(), 3);
    // Consultations 1 and 2 belong to patient 1 and consultation 3 to patient 3; patient 2 has
    // none.
    for (const auto& [code, patient] :
         std::vector<std::pair<int, QString>>{{1, "1/2026"}, {2, "1/2026"}, {3, "3/2026"}})
        VERIFY_SQL(connection_->handle(),
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "MOTIFS_CONSULTATION) VALUES (GEN_ID(GEN_TB_CONSULTATION_ID, 1), :p, :m)",
                   {"p", patient}, {"m", QStringLiteral("FIEVRE %1").arg(code)});
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    DataSet consultations(connection_.get());
    consultations.setTableName("TB_CONSULTATION");
    consultations.setKeyGenerator("CODE_CONSULTATION", "GEN_TB_CONSULTATION_ID");
    // Detail and master fields are both CODE_PATIENT, so the detail shows the consultations of the
    // master's current patient.
    consultations.setMasterLink(patients.get(), {"CODE_PATIENT"}, {"CODE_PATIENT"});
    QVERIFY(consultations.open());
    // The master is on patient 1, so two consultations show.
    QCOMPARE(consultations.recordCount(), 2);

    // Patient 2 has none, and patient 3 has one.
    QVERIFY(patients->next());
    QCOMPARE(consultations.recordCount(), 0);
    QVERIFY(patients->next());
    QCOMPARE(consultations.recordCount(), 1);

    // A new detail row takes its CODE_PATIENT from the master's current row, patient 3.
    QVERIFY(consultations.append());
    QCOMPARE(consultations.value("CODE_PATIENT").toString(), QString("3/2026"));
    consultations.setValue("MOTIFS_CONSULTATION", "CONTROLE");
    QVERIFY2(consultations.post(), qPrintable(consultations.lastError()));
    // The stored row stays in the detail, now two rows, with a key from the generator.
    QCOMPARE(consultations.recordCount(), 2);
    QVERIFY(!consultations.value("CODE_CONSULTATION").isNull());

    // A patient being registered has no consultations yet, not even one that names nobody.
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, MOTIFS_CONSULTATION) VALUES "
               "(GEN_ID(GEN_TB_CONSULTATION_ID, 1), 'SANS PATIENT')");
    // The master's new row has no code yet, so the detail is empty. Even a forced count finds no
    // match for the consultation with a null patient.
    QVERIFY(patients->append());
    QCOMPARE(consultations.recordCount(), 0);
    QVERIFY(consultations.countNow());
    QCOMPARE(consultations.recordCount(), 0);
    // Cancelling returns the master to patient 3 and the detail to its two rows.
    patients->cancel();
    QCOMPARE(consultations.recordCount(), 2);
}

void TestDataSet::linkAndUnlinkWhileOpen() {
    addPatients(connection_->handle(), 2);
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
               "MOTIFS_CONSULTATION) VALUES (1, '2/2026', 'TOUX')");
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
               "MOTIFS_CONSULTATION) VALUES (2, '1/2026', 'TOUX')");
    DataSet consultations(connection_.get());
    consultations.setTableName("TB_CONSULTATION");
    // Opened with no master, so both consultations show.
    QVERIFY(consultations.open());
    QCOMPARE(consultations.recordCount(), 2);
    {
        auto patients = patientTable(connection_.get());
        QVERIFY(patients->open());
        // Linked while already open: the detail narrows at once to patient 1's single
        // consultation, code 2.
        consultations.setMasterLink(patients.get(), {"CODE_PATIENT"}, {"CODE_PATIENT"});
        QCOMPARE(consultations.recordCount(), 1);
        QCOMPARE(consultations.value("CODE_CONSULTATION").toInt(), 2);
        // Unlinked before the master set is destroyed at the end of the block, and the detail
        // shows every row again.
        consultations.setMasterLink(nullptr, {}, {});
    }
    QCOMPARE(consultations.recordCount(), 2);
    QVERIFY(consultations.next()); // the master is gone; nothing refers to it
}

void TestDataSet::replacedStatementKeepsItsOrder() {
    addPatients(connection_->handle(), 300);
    auto patients = patientTable(connection_.get());
    patients->setSql("SELECT * FROM TB_PATIENT WHERE NOM_PATIENT STARTING WITH :nom "
                     "ORDER BY CODE_PATIENT_INT");
    // Bound once here, and still used by the later statements that reuse :nom.
    patients->setParam("nom", "NOM2");
    QVERIFY2(patients->open(), qPrintable(patients->lastError()));
    // NOM2, NOM20..NOM29, NOM200..NOM299
    QTRY_COMPARE(patients->recordCount(), 111);
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOM2"));
    QVERIFY(patients->last());
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOM299"));
    // A statement without an order takes the table's, not the one it replaces.
    patients->close();
    // Ordered by name descending, NOM299 comes first, since NOM29 is a prefix of it.
    patients->setSql("SELECT * FROM TB_PATIENT WHERE NOM_PATIENT STARTING WITH :nom "
                     "ORDER BY NOM_PATIENT DESC");
    QVERIFY(patients->open());
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOM299"));
    patients->close();
    // With no ORDER BY, orderBy reverts to the table's CODE_PATIENT_INT rather than the name order
    // just used, so NOM2 comes first again.
    patients->setSql("SELECT * FROM TB_PATIENT WHERE NOM_PATIENT STARTING WITH :nom");
    QVERIFY(patients->open());
    QCOMPARE(patients->orderBy(), QString("CODE_PATIENT_INT"));
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOM2"));
    QVERIFY(patients->last());

    // Changes still go to the table.
    QVERIFY(patients->setValue("PROFESSION", "MAGON"));
    // Stored on the last row, NOM299's patient, into TB_PATIENT even though the set reads a
    // hand-written statement.
    QVERIFY2(patients->post(), qPrintable(patients->lastError()));
    QCOMPARE(patients->value("PROFESSION").toString(), QString("MAGON"));
}

void TestDataSet::walkedThroughInPagesOfAnySize_data() {
    QTest::addColumn<int>("pageSize");
    QTest::newRow("a row per page") << 1;
    // Each GROUPE value has 15 codes. Pages of 7 therefore end after rows 7 and 14, inside group
    // 3, and after row 21, inside group 2.
    QTest::newRow("pages that end between ties of the first column") << 7;
    QTest::newRow("one page") << 1000;
}

// A printout walks a statement ordered by two columns, the last a key, from first to last:
// each page is read beside the one before, whatever its size.
void TestDataSet::walkedThroughInPagesOfAnySize() {
    QFETCH(int, pageSize);
    addPatients(connection_->handle(), 60);
    DataSet set(connection_.get());
    set.setPageSize(pageSize);
    // Ordered by GROUPE descending and then by the key, so rows with equal GROUPE are told apart
    // by CODE_PATIENT_INT.
    db::setStatement(&set, {"SELECT CODE_PATIENT_INT, MOD(CODE_PATIENT_INT, 4) AS GROUPE FROM "
                            "TB_PATIENT ORDER BY GROUPE DESC, CODE_PATIENT_INT",
                            {},
                            true});
    QVERIFY2(set.open() && set.first(), qPrintable(set.lastError()));
    QList<int> walked;
    // Moving onto the last row leaves eof unset, and the next call after it sets it, so all 60
    // rows are collected.
    while (!set.eof()) {
        walked << set.value("CODE_PATIENT_INT").toInt();
        QVERIFY2(set.next(), qPrintable(set.lastError()));
    }
    QList<int> expected;
    // Group 3 gives 3, 7, ... 59, then group 2 gives 2, 6, ... 58, down to group 0 with 4, 8, ...
    // 60.
    for (int group = 3; group >= 0; --group)
        for (int code = 1; code <= 60; ++code)
            if (code % 4 == group)
                expected << code;
    QCOMPARE(walked, expected);
}

void TestDataSet::filterRestrictsRows() {
    const QDate today = QDate::currentDate();
    // Two visits today and one tomorrow.
    for (int day : {0, 0, 1})
        VERIFY_SQL(connection_->handle(),
                   "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, JOUR_VISITE) "
                   "VALUES (GEN_ID(GEN_TB_SALLE_ATTENTE_ID, 1), 'X', :d)",
                   {"d", today.addDays(day)});
    DataSet waiting(connection_.get());
    waiting.setTableName("TB_SALLE_ATTENTE");
    waiting.setOrderBy("CODE");
    // Setting the filter does not apply it, so the open still shows all three rows.
    waiting.setFilter("JOUR_VISITE = :jour", {{"jour", today}});
    QVERIFY(waiting.open());
    QCOMPARE(waiting.recordCount(), 3);
    // Once applied, only today's two remain.
    waiting.setFiltered(true);
    QCOMPARE(waiting.recordCount(), 2);
    // Changing the filter while it is applied takes effect at once: tomorrow's single row.
    waiting.setFilter("JOUR_VISITE = :jour", {{"jour", today.addDays(1)}});
    QCOMPARE(waiting.recordCount(), 1);
    waiting.setFiltered(false);
    QCOMPARE(waiting.recordCount(), 3);
}

void TestDataSet::lookupFieldShowsNameReadOnly() {
    // Cut at 30 characters, an emoji being the 30th kept whole.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text before the emoji is 29 characters, so the emoji is the 30th. The cut keeps it whole
    // and drops the rest.
    const QString name = "NOM DE MEDECIN PLUS LONG QUE " + emoji + " TRENTE";
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES (7, :n, 'A', 'B')",
               {"n", name});
    addPatients(connection_->handle(), 1);
    VERIFY_SQL(connection_->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, CODE_MEDECIN, "
               "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 7, 'TOUX')");
    DataSet consultations(connection_.get());
    consultations.setTableName("TB_CONSULTATION");
    // The lookup named medecin shows the doctor's name for the CODE_MEDECIN each consultation
    // holds, here doctor 7.
    consultations.addLookupField(
        {"medecin", "CODE_MEDECIN", "TB_MEDECIN", "CODE_MEDECIN", "NOM_MEDECIN"});
    QVERIFY(consultations.open());
    QCOMPARE(consultations.value("medecin").toString(), "NOM DE MEDECIN PLUS LONG QUE " + emoji);
    // The lookup is read-only: writing it fails and does not put the set in Edit.
    QVERIFY(consultations.isReadOnlyField("medecin"));
    QVERIFY(!consultations.setValue("medecin", "AUTRE"));
    QCOMPARE(consultations.state(), DataSetState::Browse);
}

void TestDataSet::tableWithoutKeyUpdatesOneRow() {
    // Two identical rows and no key to tell them apart.
    VERIFY_SQL(connection_->handle(), "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES ('A B')");
    VERIFY_SQL(connection_->handle(), "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES ('A B')");
    DataSet marker(connection_.get());
    marker.setTableName("TB_TMP_ATTENTE");
    QVERIFY(marker.open());
    QVERIFY(marker.setValue("NOM_PRENOM", "SAADI MOURAD"));
    // Only the current row changes, so exactly one of the two rows has the new name.
    QVERIFY2(marker.post(), qPrintable(marker.lastError()));
    QVariant changed;
    QVERIFY(db::scalar(connection_->handle(),
                       "SELECT COUNT(*) FROM TB_TMP_ATTENTE WHERE NOM_PRENOM = 'SAADI MOURAD'", {},
                       &changed));
    QCOMPARE(changed.toInt(), 1);
    // Removing deletes a single row, leaving one.
    QVERIFY(marker.remove());
    QCOMPARE(marker.recordCount(), 1);
}

void TestDataSet::sharedTransactionCommitsLater() {
    auto other = database_->connect("other");
    // Counts through the other connection, which sees only what has been committed.
    const auto countOther = [&] {
        QVariant count;
        db::scalar(other->handle(), "SELECT COUNT(*) FROM TB_DCI", {}, &count);
        return count.toInt();
    };
    DataSet catalogue(connection_.get());
    catalogue.setTableName("TB_DCI");
    catalogue.setOrderBy("NOM_COMMERCIAL");
    QVERIFY(catalogue.open());

    // At once: the other workstation sees the row as soon as it is stored.
    QVERIFY(catalogue.append());
    catalogue.setValue("NOM_COMMERCIAL", "DOLIPRANE");
    QVERIFY(catalogue.post());
    // By default a post is committed at once, so the other side counts 1.
    QCOMPARE(countOther(), 1);

    // Shared: nothing is seen until the window commits, and a rollback forgets it.
    catalogue.setSharedTransaction(true);
    QVERIFY(catalogue.append());
    catalogue.setValue("NOM_COMMERCIAL", "SPASFON");
    // Stored inside the connection's transaction: the set shows 2 rows while the other side still
    // counts 1.
    QVERIFY(catalogue.post());
    QCOMPARE(catalogue.recordCount(), 2);
    QCOMPARE(countOther(), 1);
    // Rolling back the connection's transaction forgets the second row, and the other side still
    // counts 1.
    QVERIFY(connection_->rollback());
    QCOMPARE(countOther(), 1);

    QVERIFY(catalogue.append());
    catalogue.setValue("NOM_COMMERCIAL", "AUGMENTIN");
    QVERIFY(catalogue.post());
    // The third store leaves a transaction open until commit. After the commit the other side
    // counts 2: the first row and the third.
    QVERIFY(connection_->inTransaction());
    QVERIFY(connection_->commit());
    QCOMPARE(countOther(), 2);
}

void TestDataSet::beforePostCanChangeAndAbort() {
    DataSet waiting(connection_.get());
    waiting.setTableName("TB_SALLE_ATTENTE");
    waiting.setKeyGenerator("CODE", "GEN_TB_SALLE_ATTENTE_ID");
    QVERIFY(waiting.open());
    bool refuse = true;
    // Runs during post, before the row is sent. abortPost refuses the store with its text, while a
    // setValue here goes into the stored row. refuse is captured by reference, so flipping it
    // changes the second post.
    connect(&waiting, &DataSet::beforePost, this, [&] {
        if (refuse)
            waiting.abortPost("Refusé");
        else
            waiting.setValue("PRENOM_PATIENT", "AJOUTE");
    });
    QVERIFY(waiting.append());
    waiting.setValue("NOM_PATIENT", "X");
    // The first post is aborted: it returns false, lastError holds the given text, and the row
    // stays in Insert.
    QVERIFY(!waiting.post());
    QCOMPARE(waiting.lastError(), QString("Refusé"));
    QCOMPARE(waiting.state(), DataSetState::Insert);
    refuse = false;
    // The second post goes through with the value the handler added.
    QVERIFY(waiting.post());
    QCOMPARE(waiting.value("PRENOM_PATIENT").toString(), QString("AJOUTE"));
}

void TestDataSet::modelFollowsSetAndPassesTester() {
    addPatients(connection_->handle(), 250);
    auto patients = patientTable(connection_.get());
    db::DataSetModel model(patients.get());
    // Checks the model's structure and every change it signals against Qt's model rules, reporting
    // failures through QtTest.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(patients->open());
    // The rows follow the count, which arrives after open.
    QTRY_COMPARE(model.rowCount(), 250);
    QCOMPARE(model.data(model.index(249, model.columnOf("CODE_PATIENT"))).toString(),
             QString("250/2026"));

    // Editing a cell edits the set's record at that row; the row being inserted shows.
    const QModelIndex cell = model.index(10, model.columnOf("PROFESSION"));
    // setData moves the set to row 10 and enters Edit there.
    QVERIFY(model.setData(cell, "PLOMBIER"));
    QCOMPARE(patients->currentIndex(), 10);
    QCOMPARE(patients->state(), DataSetState::Edit);
    QCOMPARE(model.data(cell).toString(), QString("PLOMBIER"));
    QVERIFY(patients->post());
    QCOMPARE(model.data(cell).toString(), QString("PLOMBIER"));
    // The row being appended shows as an extra 251st row and is removed again on cancel.
    QVERIFY(patients->append());
    QCOMPARE(model.rowCount(), 251);
    patients->cancel();
    QCOMPARE(model.rowCount(), 250);
    // AGE cells are not editable, matching the refused setValue on AGE.
    QVERIFY(!(model.flags(model.index(0, model.columnOf("AGE"))) & Qt::ItemIsEditable));
    patients->close();
    // Closing the set empties the model.
    QCOMPARE(model.rowCount(), 0);
}

void TestDataSet::dataSourceSignalsEveryChange() {
    addPatients(connection_->handle(), 2);
    auto patients = patientTable(connection_.get());
    db::DataSource source(patients.get());
    // The spy records each emission's arguments as a list; each dataChange carries one field name.
    QSignalSpy changes(&source, &db::DataSource::dataChange);
    QVERIFY(patients->open());
    // Opening and moving each signal at least once. The spy is cleared between steps so each step
    // is checked on its own.
    QVERIFY(!changes.isEmpty());
    changes.clear();
    QVERIFY(patients->next());
    QVERIFY(!changes.isEmpty());
    changes.clear();
    QVERIFY(patients->setValue("EMAIL", "a@b.dz"));
    // setValue signals the field by name. Because it also moves the set from Browse to Edit, a
    // change with an empty name comes too.
    QVERIFY(changes.contains(QVariantList{QString("EMAIL")}));
    QVERIFY(changes.contains(QVariantList{QString()})); // the state changed too
}

void TestDataSet::lostConnectionKeepsSetsAndEdits() {
    addPatients(connection_->handle(), 3);
    auto patients = patientTable(connection_.get());
    QVERIFY(patients->open());
    QVERIFY(patients->setValue("ADRESSE", "typed here"));
    QSignalSpy lost(connection_.get(), &db::Connection::lost);
    // Marked lost twice with the same reason.
    connection_->markLost("connection lost");
    connection_->markLost("connection lost");
    // Said once; nothing closes: the rows and what is being typed stay on screen.
    QTRY_COMPARE(lost.count(), 1);
    // The set stays open in Edit with the typed value and its rows, so index 2 is still patient 3.
    QVERIFY(patients->isEditing());
    QCOMPARE(patients->value("ADRESSE").toString(), QString("typed here"));
    QCOMPARE(patients->valueAt(2, "CODE_PATIENT").toString(), QString("3/2026"));
    // The next store opens the connection again.
    QVERIFY2(patients->post(), qPrintable(patients->lastError()));
    // After the store the connection is no longer marked lost, and the address reads back from the
    // table.
    QVERIFY(!connection_->isLost());
    QCOMPARE(sqlValue(connection_->handle(),
                      "SELECT ADRESSE FROM TB_PATIENT WHERE CODE_PATIENT = :c",
                      {{"c", patients->value("CODE_PATIENT")}})
                 .toString(),
             QString("typed here"));
}

// TestDataSet is declared in this .cpp, so the moc output for its Q_OBJECT is included at the end
// of the file.
VIREON_TEST_MAIN(TestDataSet)
#include "tst_dataset.moc"
