/*
 * Checks the waiting-room statements in `WaitingRoomQueries` against a new test database for every
 * test. `init` creates the database and a connection, then adds one doctor, one consultation and
 * three patients; two of the patients share the surname SALHI. The helpers add appointments and
 * waiting-room entries and read a day's entries back in CODE order as "patient examen" strings,
 * which each test compares with the list it expects. In these tests an EXAMEN of -1 marks a
 * patient not yet examined.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/Sql.h"

#include "data/WaitingRoomQueries.h"
#include "db/DataSet.h"

namespace {

// Every day in the tests is an offset from this fixed date, so the data rows give the same result
// on any run.
const QDate kToday(2026, 3, 10);

} // namespace

// The waiting room's statements on a fresh practice per test: one doctor, one consultation,
// three patients.
class TestWaitingRoomQueries : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void copyAppointments_data();
    void copyAppointments();
    void purgeTakesOnlyTheDaysUnexamined();
    void entriesOfAPatient();
    void dayFilter();

private:
    QSqlDatabase sql() const { return connection_->handle(); }
    void addAppointment(int code, const QString& patient, const QDate& day);
    void addEntry(const QString& patient, const QDate& day, int examen);
    QStringList entries(const QDate& day) const;

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

// Runs before each test, so every test starts from the same three patients and an empty waiting
// room.
void TestWaitingRoomQueries::init() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("waiting room");
    QVERIFY(connection_->isOpen());
    VERIFY_SQL(sql(), "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, "
                      "SPECIALITE) VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')");
    VERIFY_SQL(sql(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_MEDECIN, "
                      "MOTIFS_CONSULTATION) VALUES (1, 1, 'CONTROLE')");
    // Patients 1/2026 and 2/2026 share the name SALHI, so a test can tell whether rows are matched
    // by CODE_PATIENT or by name.
    for (auto [code, nom] :
         {std::pair{"1/2026", "SALHI"}, std::pair{"2/2026", "SALHI"}, std::pair{"3/2026", "TAHRI"}})
        VERIFY_SQL(sql(),
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) "
                   "VALUES (:c, :n, 'AMINE', 'M', DATE '1980-01-01')",
                   {"c", code}, {"n", nom});
}

// The connection was obtained from the database, so it is released first.
void TestWaitingRoomQueries::cleanup() {
    connection_.reset();
    database_.reset();
}

// Every appointment goes to doctor 1 and consultation 1, the only ones that `init` creates.
void TestWaitingRoomQueries::addAppointment(int code, const QString& patient, const QDate& day) {
    VERIFY_SQL(sql(),
               "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, CODE_CONSULTATION, "
               "DATE_RDV) VALUES (:r, :c, 1, 1, :d)",
               {"r", code}, {"c", patient}, {"d", day});
}

// Name, first name and hour are the same for every entry; only the day, EXAMEN and patient code
// vary. CODE comes from the generator, so entries added later get higher codes and `entries()`
// lists them in the order they were added.
void TestWaitingRoomQueries::addEntry(const QString& patient, const QDate& day, int examen) {
    VERIFY_SQL(sql(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "HEURE_VISITE, EXAMEN, CODE_PATIENT) VALUES (GEN_ID(GEN_TB_SALLE_ATTENTE_ID, 1), "
               "'SALHI', 'AMINE', :d, '08:00', :e, :c)",
               {"d", day}, {"e", examen}, {"c", patient});
}

// The day's entries in the order they were made: "patient examen".
QStringList TestWaitingRoomQueries::entries(const QDate& day) const {
    QSqlQuery query(sql());
    query.prepare("SELECT CODE_PATIENT, EXAMEN FROM TB_SALLE_ATTENTE WHERE JOUR_VISITE = :d "
                  "ORDER BY CODE");
    query.bindValue(":d", day);
    // A failed query gives a one-item list, so a test that expects an empty list fails instead of
    // passing on an error.
    if (!query.exec())
        return {"error"};
    QStringList found;
    while (query.next())
        found << query.value(0).toString() + ' ' + query.value(1).toString();
    return found;
}

// Each appointment is written as "code patient offset". For example "2 2/2026 0" is appointment 2
// for patient 2/2026 on kToday.
void TestWaitingRoomQueries::copyAppointments_data() {
    QTest::addColumn<QStringList>("appointments"); // "code patient day-offset"
    QTest::addColumn<QStringList>("already");      // today's entries before the copy
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none") << QStringList{} << QStringList{} << QStringList{};
    // Appointment 2 is added before appointment 1, yet 1/2026 is expected first, so the copy
    // follows the appointment codes and not the insert order.
    QTest::newRow("booking order, namesakes kept apart")
        << QStringList{"2 2/2026 0", "1 1/2026 0"} << QStringList{}
        << QStringList{"1/2026 -1", "2/2026 -1"};
    // Only the appointment at offset 0 is on kToday, so only 3/2026 is copied.
    QTest::newRow("other days left out") << QStringList{"1 1/2026 -1", "2 3/2026 0", "3 2/2026 1"}
                                         << QStringList{} << QStringList{"3/2026 -1"};
    QTest::newRow("twice booked, copied once")
        << QStringList{"1 1/2026 0", "2 1/2026 0"} << QStringList{} << QStringList{"1/2026 -1"};
    // 1/2026 is already listed before the copy, so its entry keeps the lower CODE and only 3/2026
    // is added after it.
    QTest::newRow("already in the list")
        << QStringList{"1 1/2026 0", "2 3/2026 0"} << QStringList{"1/2026"}
        << QStringList{"1/2026 -1", "3/2026 -1"};
}

void TestWaitingRoomQueries::copyAppointments() {
    QFETCH(QStringList, appointments);
    QFETCH(QStringList, already);
    QFETCH(QStringList, expected);
    for (const QString& appointment : appointments) {
        const QStringList parts = appointment.split(' ');
        // Splits for example "3 2/2026 1" into appointment 3, patient 2/2026 and the day after
        // kToday.
        addAppointment(parts[0].toInt(), parts[1], kToday.addDays(parts[2].toInt()));
    }
    for (const QString& patient : already)
        addEntry(patient, kToday, -1);

    QString error;
    // The second copy below, at a later time, must leave the list exactly as the first copy left
    // it.
    QVERIFY2(WaitingRoomQueries::copyAppointments(connection_.get(), kToday, QTime(9, 30), &error),
             qPrintable(error));
    QCOMPARE(entries(kToday), expected);
    // The day start runs at every visit of the page: a second copy adds nothing.
    QVERIFY(WaitingRoomQueries::copyAppointments(connection_.get(), kToday, QTime(9, 45), &error));
    QCOMPARE(entries(kToday), expected);
}

// Today holds two unexamined entries (1/2026 and 3/2026) and one examined entry. Yesterday's
// unexamined entry tests that the purge stays inside the given day.
void TestWaitingRoomQueries::purgeTakesOnlyTheDaysUnexamined() {
    addEntry("1/2026", kToday, -1);
    addEntry("2/2026", kToday, 1);
    addEntry("3/2026", kToday, -1);
    addEntry("3/2026", kToday.addDays(-1), -1);

    db::DataSet count(connection_.get());
    db::setStatement(&count, WaitingRoomQueries::unexaminedCount(kToday));
    QVERIFY(count.open());
    QCOMPARE(count.value("NBR").toInt(), 2);

    QString error;
    // After the purge only today's examined entry remains, and yesterday's -1 entry is untouched.
    QVERIFY2(WaitingRoomQueries::purgeUnexamined(connection_.get(), kToday, &error),
             qPrintable(error));
    QCOMPARE(entries(kToday), QStringList{"2/2026 1"});
    QCOMPARE(entries(kToday.addDays(-1)), QStringList{"3/2026 -1"});
}

// 1/2026 has two entries today, one with -1 and one with 1. The expected count of 2 shows that
// every entry of the day counts, whatever its EXAMEN.
void TestWaitingRoomQueries::entriesOfAPatient() {
    addEntry("1/2026", kToday, -1);
    addEntry("1/2026", kToday, 1);
    addEntry("2/2026", kToday.addDays(1), -1);
    struct Case {
        const char* patient;
        QDate day;
        int count;
    };
    for (const Case& c : {Case{"1/2026", kToday, 2}, Case{"2/2026", kToday, 0},
                          Case{"2/2026", kToday.addDays(1), 1}, Case{"3/2026", kToday, 0}}) {
        // Starts at -1 so that a call that never writes the count cannot match an expected 0.
        int count = -1;
        QString error;
        QVERIFY2(WaitingRoomQueries::entriesOf(connection_.get(), c.patient, c.day, &count, &error),
                 qPrintable(error));
        QCOMPARE(count, c.count);
    }
}

// Both entries are visible before the filter. `filterByDay` only sets the filter, and
// `setFiltered(true)` applies it, which leaves yesterday's single entry.
void TestWaitingRoomQueries::dayFilter() {
    addEntry("1/2026", kToday, -1);
    addEntry("2/2026", kToday.addDays(-1), -1);
    db::DataSet waiting(connection_.get());
    waiting.setTableName("TB_SALLE_ATTENTE");
    waiting.setOrderBy("CODE");
    QVERIFY(waiting.open());
    QCOMPARE(waiting.recordCount(), 2);
    WaitingRoomQueries::filterByDay(&waiting, kToday.addDays(-1));
    waiting.setFiltered(true);
    QCOMPARE(waiting.recordCount(), 1);
    QCOMPARE(waiting.value("CODE_PATIENT").toString(), QString("2/2026"));
}

VIREON_TEST_MAIN(TestWaitingRoomQueries)
#include "tst_waitingroomqueries.moc"
