#include "fixture/ModalAnswerer.h"
#include "fixture/PrivateServer.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "app/Startup.h"
#include "clinical/Tfm_Auscultation.h"
#include "common/Text.h"
#include "data/Tdm_Medic.h"
#include "db/AttachmentWatch.h"
#include "db/BackgroundReader.h"
#include "db/DataSet.h"
#include "db/NotificationListener.h"
#include "db/Sql.h"
#include "db/StatementWatch.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSignalSpy>

#include <memory>

using db::DataSet;

namespace {

void addPatient(const QSqlDatabase& handle) {
    VERIFY_SQL(handle, "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                       "DATE_NAISSANCE, ADRESSE) VALUES ('1/2026', 'NOM', 'PRENOM', 'FEMININ', "
                       "DATE '1980-05-17', 'AS READ')");
}

std::unique_ptr<DataSet> patients(db::Connection* connection) {
    auto set = std::make_unique<DataSet>(connection);
    set->setTableName("TB_PATIENT");
    set->setOrderBy("CODE_PATIENT_INT");
    return set;
}

std::unique_ptr<db::Connection> connectTo(const db::ConnectionParams& params, const QString& name) {
    auto connection = std::make_unique<db::Connection>(name);
    connection->setServer(params.server);
    connection->setDatabase(params.database);
    connection->setLogin(params.user, params.password);
    if (!connection->open())
        qWarning("%s: %s", qPrintable(name), qPrintable(connection->lastError()));
    return connection;
}

QString storedAddress(const db::ConnectionParams& params) {
    auto reader = connectTo(params, "reader");
    return sqlValue(reader->handle(),
                    "SELECT ADRESSE FROM TB_PATIENT WHERE CODE_PATIENT = '1/2026'")
        .toString();
}

} // namespace

// Two workstations and a server that stops answering: what a store does when another
// workstation holds its row, and when the server hangs or dies under it.
class TestFaults : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void storeOnARowHeldElsewhere_data();
    void storeOnARowHeldElsewhere();
    void storeWhenTheServerStopsAnswering_data();
    void storeWhenTheServerStopsAnswering();
    void hungServerRefusesANewConnection();
    void backgroundReadsNeverHoldTheWindow();
    void idleWorkstationHearsAgainAfterARestart();
    void oneOutageOneBox();
};

void TestFaults::initTestCase() {
    // Shorter than in use, so that the suite does not sit waiting; the same path.
    db::StatementWatch::setLimits(1500, 1500);
}

void TestFaults::cleanupTestCase() {
    db::StatementWatch::setLimits(4000, 3000);
}

void TestFaults::storeOnARowHeldElsewhere_data() {
    QTest::addColumn<bool>("otherCommits");
    QTest::addColumn<QString>("then");
    // The other workstation gives up its change: ours goes in at the next try. It stores its
    // change: ours meets a row that changed since it was read.
    QTest::newRow("released") << false << QString();
    QTest::newRow("stored elsewhere")
        << true << QStringLiteral("L'enregistrement a été modifié ou supprimé par un autre poste");
}

void TestFaults::storeOnARowHeldElsewhere() {
    QFETCH(bool, otherCommits);
    QFETCH(QString, then);
    TestDatabase shared(TestDatabase::Server);
    QVERIFY(shared.isValid());
    auto here = shared.connect("here");
    auto other = shared.connect("other");
    QVERIFY(here->isOpen() && other->isOpen());
    addPatient(here->handle());

    auto set = patients(here.get());
    QVERIFY(set->open());
    QVERIFY(set->setValue("ADRESSE", "TYPED HERE"));
    // The other workstation is in the middle of changing the same row.
    QVERIFY(other->beginTransaction());
    QString error;
    QVERIFY2(other->exec("UPDATE TB_PATIENT SET ADRESSE = 'OTHER' WHERE CODE_PATIENT = '1/2026'",
                         {}, &error),
             qPrintable(error));

    QVERIFY(!set->post());
    QCOMPARE(Text::messageOf(set->lastError()), db::lockWaitMessage());
    QVERIFY(set->isEditing());
    QCOMPARE(set->value("ADRESSE").toString(), QString("TYPED HERE"));
    QVERIFY(!here->isLost());

    QVERIFY(otherCommits ? other->commit() : other->rollback());
    if (then.isEmpty()) {
        QVERIFY2(set->post(), qPrintable(set->lastError()));
        QCOMPARE(storedAddress(shared.params()), QString("TYPED HERE"));
    } else {
        QVERIFY(!set->post());
        QCOMPARE(set->lastError(), then);
        QVERIFY(set->isPostConflict());
        QCOMPARE(storedAddress(shared.params()), QString("OTHER"));
    }
}

void TestFaults::storeWhenTheServerStopsAnswering_data() {
    QTest::addColumn<QString>("fault");
    QTest::newRow("hung") << "hung";
    QTest::newRow("killed") << "killed";
}

void TestFaults::storeWhenTheServerStopsAnswering() {
    QFETCH(QString, fault);
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    auto here = connectTo(server.params(), "here");
    QVERIFY(here->isOpen());
    addPatient(here->handle());
    auto set = patients(here.get());
    QVERIFY(set->open());
    QSignalSpy lost(here.get(), &db::Connection::lost);

    QVERIFY(set->setValue("ADRESSE", "TYPED HERE"));
    if (fault == "hung")
        server.pause();
    else
        server.kill();
    QVERIFY(!set->post());
    QCOMPARE(Text::messageOf(set->lastError()), db::lostConnectionMessage());
    // What was typed stays, in editing.
    QVERIFY(set->isActive());
    QVERIFY(set->isEditing());
    QCOMPARE(set->value("ADRESSE").toString(), QString("TYPED HERE"));
    QTRY_COMPARE(lost.count(), 1);

    // While the server still does not answer, a new try says the same, at once.
    QVERIFY(!set->post());
    QCOMPARE(Text::messageOf(set->lastError()), db::lostConnectionMessage());
    QVERIFY(set->isEditing());

    if (fault == "hung")
        server.resume();
    else
        QVERIFY2(server.start(), qPrintable(server.error()));
    QVERIFY2(set->post(), qPrintable(set->lastError()));
    QVERIFY(!here->isLost());
    QCOMPARE(storedAddress(server.params()), QString("TYPED HERE"));
    QCOMPARE(lost.count(), 1);
}

void TestFaults::hungServerRefusesANewConnection() {
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    server.pause();
    // The system still accepts the connection; the server's silence says it is not there.
    QVERIFY(!db::Connection::serverAnswers(server.server(), 500));
    db::Connection connection("late");
    connection.setServer(server.server());
    connection.setDatabase("bd_Vireon");
    QVERIFY(!connection.open());
    server.resume();
    QVERIFY(db::Connection::serverAnswers(server.server(), 2000));
}

// What a window keeps in view each second is read off its path: a hung server holds one read
// of it, never the event loop, and a tick meanwhile asks nothing more.
void TestFaults::backgroundReadsNeverHoldTheWindow() {
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    auto here = connectTo(server.params(), "here");
    QVERIFY(here->isOpen());
    db::BackgroundReader* reader = db::BackgroundReader::of(here.get());
    QSignalSpy answers(reader, &db::BackgroundReader::answered);
    const QList<db::Statement> tick{{"SELECT COUNT(*) FROM TB_PATIENT", {}},
                                    {"SELECT 'X' FROM RDB$DATABASE WHERE 1 = 0", {}}};
    const quint64 first = reader->read(this, tick);
    QVERIFY(first != 0);
    QTRY_COMPARE(answers.count(), 1);
    QCOMPARE(answers.at(0).at(0).toULongLong(), first);
    QCOMPARE(answers.at(0).at(1).value<QList<QVariantList>>(),
             (QList<QVariantList>{{QVariant(0)}, {}}));

    server.pause();
    const quint64 held = reader->read(this, tick);
    QVERIFY(held != 0);
    QElapsedTimer clock;
    clock.start();
    QTest::qWait(300);
    QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(reader->read(this, tick), quint64(0)); // not asked twice
    QCOMPARE(answers.count(), 1);

    server.resume();
    QTRY_COMPARE_WITH_TIMEOUT(answers.count(), 2, 30000);
    QCOMPARE(answers.at(1).at(0).toULongLong(), held);
    QVERIFY(reader->read(this, tick) != 0);
}

// A server restarted under an idle workstation: it notices by itself, says so while the
// server is away, attaches again and hears the other workstations' changes again.
void TestFaults::idleWorkstationHearsAgainAfterARestart() {
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    auto idle = connectTo(server.params(), "idle");
    QVERIFY(idle->isOpen());
    db::NotificationListener listener(idle.get(), {"PATIENT"});
    db::AttachmentWatch watch(idle.get());
    watch.setInterval(200);
    QSignalSpy heard(&listener, &db::NotificationListener::event);
    QSignalSpy cut(&watch, &db::AttachmentWatch::cutChanged);
    QSignalSpy reattached(&watch, &db::AttachmentWatch::reattached);

    server.kill();
    QTRY_COMPARE_WITH_TIMEOUT(cut.count(), 1, 10000);
    QCOMPARE(cut.at(0).at(0).toBool(), true);
    QVERIFY2(server.start(), qPrintable(server.error()));
    QTRY_COMPARE_WITH_TIMEOUT(reattached.count(), 1, 40000);
    QCOMPARE(cut.count(), 2);
    QCOMPARE(cut.at(1).at(0).toBool(), false);
    QVERIFY(idle->isOpen());
    QVERIFY(!idle->isLost());

    auto other = connectTo(server.params(), "other");
    QVERIFY(other->isOpen());
    addPatient(other->handle());
    QTRY_VERIFY_WITH_TIMEOUT(!heard.isEmpty(), 10000);
    QCOMPARE(heard.at(0).at(0).toString(), QString("PATIENT"));
}

// The doctor's window open while the server dies: its second-by-second reads fail at each
// tick, first on the lost attachment, then on the refused connection; he is told once.
void TestFaults::oneOutageOneBox() {
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    auto rows = connectTo(server.params(), "rows");
    addPatient(rows->handle());
    rows.reset();
    Tdm_Medic module;
    reportDataModuleFailures(&module);
    const db::ConnectionParams params = server.params();
    module.con_vireon->setServer(params.server);
    module.con_vireon->setDatabase(params.database);
    module.con_vireon->setLogin(params.user, params.password);
    QVERIFY2(module.con_vireon->open(), qPrintable(module.con_vireon->lastError()));
    QVERIFY(module.IBCTable_Patient->open());
    Tfm_Auscultation window(nullptr, &module);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(window.findChild<QLabel*>("RzStatusPane_Liste_Attente_jour")
                                 ->text()
                                 .endsWith("en attente."),
                             10000);

    ModalAnswerer answers;
    for (int i = 0; i < 5; ++i)
        answers.answer("OK");
    server.kill();
    QTest::qWait(6000);
    QCOMPARE(answers.pending(), 4);
    window.hide();
}

VIREON_TEST_MAIN(TestFaults)
#include "tst_faults.moc"
