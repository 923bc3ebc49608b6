/*
 * Tests the data module: its connection, data sets and alerter start closed; its hook signals tell
 * a window which commands to enable; patient and waiting-room rows are checked and tied to a
 * patient when posted; the prescription table follows a linked consultation window; and table-name
 * events re-read open data sets. init builds a fresh module for every test, and openModule points
 * it at a fresh TestDatabase, so nothing carries over between tests. HookListener keeps the last
 * payload of each hook so it can be compared with the module's getters. Events come either from a
 * second connection on the server engine or from direct calls to IBCAlerter1Event.
 */
#include "fixture/Notifications.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "common/Clock.h"
#include "data/Tdm_Medic.h"
#include "db/Sql.h"

namespace {

// What a window listening to the data module hears from its hooks: their last word.
class HookListener : public QObject {
public:
    // The connections are made here, so only signals emitted after construction are recorded;
    // patientHook and waitingRoomHook create the listener before opening the table so that the
    // open's own signal is caught.
    explicit HookListener(Tdm_Medic* module) {
        connect(module, &Tdm_Medic::patientCommandsChanged, this,
                [this](const PatientCommands& commands) { patient = commands; });
        connect(module, &Tdm_Medic::waitingRoomCommandsChanged, this,
                [this](const WaitingRoomCommands& commands) { waiting = commands; });
    }
    // Both stay default-constructed until the first matching signal arrives.
    PatientCommands patient;
    WaitingRoomCommands waiting;
};

// Rows go in through the raw handle rather than through IBCTable_Patient, with a fixed sex and
// birth date; only the code and the two names vary.
void addPatient(const QSqlDatabase& handle, const QString& code, const QString& nom,
                const QString& prenom) {
    VERIFY_SQL(handle,
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES (:c, :n, :p, 'MASCULIN', DATE '1975-03-02')",
               {"c", code}, {"n", nom}, {"p", prenom});
}

} // namespace

class TestDataModule : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void sharedObjectsClosedAtCreation();
    void patientHook_data();
    void patientHook();
    void waitingRoomHook();
    void hooksWaitForTheMainWindow();
    void patientFileInput_data();
    void patientFileInput();
    void typedEntryTiedToExactNames_data();
    void typedEntryTiedToExactNames();
    void namesakeKeepsItsTie();
    void prescriptionTablesFollowTheConsultationWindow();
    void notificationsBetweenWorkstations();
    void ignoredNotifications();
    void factureOpensSettledInvoices();

private:
    bool openModule(TestDatabase::Engine engine = TestDatabase::Embedded);

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<Tdm_Medic> module_;
};

// Only the module is built here; the database comes later, from openModule, so
// sharedObjectsClosedAtCreation can inspect the module before any connection exists.
void TestDataModule::init() {
    module_ = std::make_unique<Tdm_Medic>();
}

void TestDataModule::cleanup() {
    // The module is released before the database its connection was pointed at.
    module_.reset();
    database_.reset();
}

// Returns false and logs the connection's error instead of failing the test itself, so every
// caller wraps it in QVERIFY. The embedded engine is the default; only
// notificationsBetweenWorkstations asks for the server, because it needs a second connection.
bool TestDataModule::openModule(TestDatabase::Engine engine) {
    database_ = std::make_unique<TestDatabase>(engine);
    module_->con_vireon->setServer(database_->params().server);
    module_->con_vireon->setDatabase(database_->path());
    // Server and database path must both be set before open() is called.
    if (!module_->con_vireon->open()) {
        qWarning("%s", qPrintable(module_->con_vireon->lastError()));
        return false;
    }
    return true;
}

void TestDataModule::sharedObjectsClosedAtCreation() {
    QVERIFY(!module_->con_vireon->isOpen());
    // Every DataSet child of the module is checked, by object name, whatever its table.
    for (auto* set : module_->findChildren<db::DataSet*>())
        QVERIFY2(!set->isActive(), qPrintable(set->objectName()));
    // The exact event names the alerter is registered for; ignoredNotifications shows that other
    // spellings of these names are not acted on.
    QCOMPARE(module_->IBCAlerter1->names(),
             QStringList({"PATIENT", "CONSULTATION", "FACTURE", "ANALYSES", "SALLE_ATTENTE"}));
    QVERIFY(!module_->IBCAlerter1->isListening());
    QVERIFY(openModule());
    // Listening follows the connection: on after open, off again after close.
    QVERIFY(module_->IBCAlerter1->isListening());
    module_->con_vireon->close();
    QVERIFY(!module_->IBCAlerter1->isListening());
}

void TestDataModule::patientHook_data() {
    QTest::addColumn<int>("patients");
    QTest::addColumn<bool>("editing");
    QTest::addColumn<QString>("pane");
    QTest::addColumn<bool>("canDelete");

    // The pane text is singular for 0 and 1 patients ("0 patient inscrit", "1 patient inscrit")
    // and plural from 2 on. changeEnabled needs at least one row and no edit in progress.
    QTest::newRow("none") << 0 << false << "0 patient inscrit" << false;
    QTest::newRow("one") << 1 << false << "1 patient inscrit" << true;
    QTest::newRow("two") << 2 << false << "2 patients inscrits" << true;
    QTest::newRow("two, one being changed") << 2 << true << "2 patients inscrits" << false;
    // With no rows, edit() is still expected to succeed, and the hook reports it like any edit:
    // store on, add and change off.
    QTest::newRow("none, one being added") << 0 << true << "0 patient inscrit" << false;
}

void TestDataModule::patientHook() {
    QFETCH(int, patients);
    QFETCH(bool, editing);
    QFETCH(QString, pane);
    QFETCH(bool, canDelete);

    QVERIFY(openModule());
    for (int i = 1; i <= patients; ++i)
        addPatient(module_->con_vireon->handle(), QStringLiteral("%1/2026").arg(i), "NOM", "P");
    HookListener window(module_.get());
    QVERIFY(module_->IBCTable_Patient->open());
    if (editing)
        QVERIFY(module_->IBCTable_Patient->edit());

    QCOMPARE(window.patient.pane, pane);
    QCOMPARE(window.patient.storeEnabled, editing); // "&Enregistrer" and "Cancel"
    QCOMPARE(window.patient.addEnabled, !editing);
    QCOMPARE(window.patient.changeEnabled, canDelete); // Del_Patient and Update_Patient
    // sideEnabled depends only on whether there are rows, not on the edit state.
    QCOMPARE(window.patient.sideEnabled, patients >= 1);
    // The getter must return the same commands as the last signal, so a window can read the state
    // without having seen the signal.
    QVERIFY(module_->patientCommands() == window.patient);

    // Cancelling returns the table to rest, which turns add back on and store off.
    module_->IBCTable_Patient->cancel();
    QVERIFY(window.patient.addEnabled);
    QVERIFY(!window.patient.storeEnabled);
}

void TestDataModule::waitingRoomHook() {
    QVERIFY(openModule());
    HookListener window(module_.get());
    db::DataSet* waiting = module_->IBCTable_SalleAttente;

    // Delete, next patient, patient file and purge need rows; save and cancel an entry
    // being edited; adding, an open list at rest.
    QVERIFY(waiting->open());
    QVERIFY(!window.waiting.deleteEnabled);
    QVERIFY(!window.waiting.rowsEnabled);
    QVERIFY(window.waiting.addEnabled);
    QVERIFY(!window.waiting.storeEnabled);

    // Appending is an edit: add turns off and store turns on until the row is posted.
    QVERIFY(waiting->append());
    QVERIFY(!window.waiting.addEnabled);
    QVERIFY(window.waiting.storeEnabled);
    waiting->setValue("NOM_PATIENT", "TAHRI");
    // NOM_PATIENT alone is enough for the post to succeed; the new row then turns on the row
    // commands.
    QVERIFY2(waiting->post(), qPrintable(waiting->lastError()));
    QVERIFY(window.waiting.deleteEnabled);
    QVERIFY(window.waiting.rowsEnabled);
    QVERIFY(window.waiting.addEnabled);
    QVERIFY(!window.waiting.storeEnabled);
    QVERIFY(module_->waitingRoomCommands() == window.waiting);

    // Closing the list turns add off, because adding needs an open list.
    waiting->close();
    QVERIFY(!window.waiting.addEnabled);
}

// setWaitingListShown is never called here, so the exact name match SALHI/AMINE still leaves
// CODE_PATIENT null after the post.
void TestDataModule::hooksWaitForTheMainWindow() {
    QVERIFY(openModule());
    addPatient(module_->con_vireon->handle(), "1/2026", "SALHI", "AMINE");
    // Without the front desk's waiting list a typed entry is stored untied.
    QVERIFY(module_->IBCTable_Patient->open());
    QVERIFY(module_->IBCTable_Patient->edit());
    db::DataSet* waiting = module_->IBCTable_SalleAttente;
    QVERIFY(waiting->open());
    QVERIFY(waiting->append());
    waiting->setValue("NOM_PATIENT", "SALHI");
    waiting->setValue("PRENOM_PATIENT", "AMINE");
    QVERIFY(waiting->post());
    QVERIFY(waiting->value("CODE_PATIENT").isNull());
}

void TestDataModule::patientFileInput_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("adresse");
    QTest::addColumn<QString>("antecedents");
    QTest::addColumn<int>("bornDaysFromToday");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QStringList>("stored"); // nom, adresse, antecedents

    // -9000 days is about 24.6 years before the fixed date of 2026-03-10.
    QTest::newRow("names trimmed") << "  KACI  "
                                   << "ORAN"
                                   << "" << -9000 << "" << QStringList{"KACI", "ORAN", ""};
    QTest::newRow("a name of blanks is no name")
        << "   "
        << "ORAN"
        << "" << -9000 << "Le champ 'NOM_PATIENT' doit avoir une valeur" << QStringList{};
    // The literal is split because a hex escape takes every hex digit after it, and "C" is one;
    // written as "KA\x1bCI" the escape would absorb it. The expected values show tab, escape and
    // bell removed from the text, while a newline is removed from the address but kept in the
    // medical history.
    QTest::newRow("control characters removed")
        << "KA\x1b"
           "CI"
        << "12 RUE\tDES PINS\n"
        << "ASTHME\nDIABETE\x07" << -9000 << ""
        << QStringList{"KACI", "12 RUEDES PINS", "ASTHME\nDIABETE"};
    QTest::newRow("born today") << "KACI"
                                << ""
                                << "" << 0 << "" << QStringList{"KACI", "", ""};
    QTest::newRow("born tomorrow")
        << "KACI"
        << ""
        << "" << 1 << "La date de naissance ne peut pas être postérieure à la date du jour"
        << QStringList{};
}

void TestDataModule::patientFileInput() {
    QFETCH(QString, nom);
    QFETCH(QString, adresse);
    QFETCH(QString, antecedents);
    QFETCH(int, bornDaysFromToday);
    QFETCH(QString, refusal);
    QFETCH(QStringList, stored);

    // The clock is fixed so that "today" and the birth-date check do not depend on when the test
    // runs.
    Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    QVERIFY(openModule());
    db::DataSet* patients = module_->IBCTable_Patient;
    QVERIFY(patients->open());
    QVERIFY(patients->append());
    // Empty strings become a null QVariant, so those columns are stored NULL; toString() on NULL
    // gives "", which is what the empty stored values are compared with.
    const auto text = [](const QString& value) { return value.isEmpty() ? QVariant() : value; };
    QVERIFY(patients->setValue("CODE_PATIENT", "1/2026"));
    QVERIFY(patients->setValue("NOM_PATIENT", text(nom)));
    QVERIFY(patients->setValue("PRENOM_PATIENT", "LINA"));
    QVERIFY(patients->setValue("SEXE", "FEMININ"));
    QVERIFY(patients->setValue("ADRESSE", text(adresse)));
    QVERIFY(patients->setValue("ANTECEDENT_MEDICAUX", text(antecedents)));
    QVERIFY(patients->setValue("DATE_NAISSANCE", Clock::today().addDays(bornDaysFromToday)));

    const bool ok = patients->post();
    // The clock is reset before any check that can return early, so a failed check does not leave
    // later tests on the fixed date.
    Clock::set(QDateTime());
    if (!refusal.isEmpty()) {
        QVERIFY(!ok);
        QCOMPARE(patients->lastError(), refusal);
        // A refused post leaves the row in Insert, so the entry can still be corrected and posted
        // again.
        QCOMPARE(patients->state(), db::DataSetState::Insert);
        return;
    }
    QVERIFY2(ok, qPrintable(patients->lastError()));
    const QSqlDatabase handle = module_->con_vireon->handle();
    // These selects have no WHERE clause; the table holds only the one row this test posted.
    QCOMPARE(sqlValue(handle, "SELECT NOM_PATIENT FROM TB_PATIENT").toString(), stored[0]);
    QCOMPARE(sqlValue(handle, "SELECT ADRESSE FROM TB_PATIENT").toString(), stored[1]);
    QCOMPARE(sqlValue(handle, "SELECT ANTECEDENT_MEDICAUX FROM TB_PATIENT").toString(), stored[2]);
}

void TestDataModule::typedEntryTiedToExactNames_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<bool>("withList");
    QTest::addColumn<QString>("tiedTo");

    // Names are matched after trimming, with case counted, on the whole first name; AMINA and
    // AMINE both exist, so "AMI" or a different case ties to neither.
    QTest::newRow("exact") << "SALHI"
                           << "AMINE" << true << "2/2026";
    QTest::newRow("blanks around") << "  SALHI "
                                   << " AMINE  " << true << "2/2026";
    QTest::newRow("first name only partly") << "SALHI"
                                            << "AMI" << true << "";
    QTest::newRow("other case") << "Salhi"
                                << "Amine" << true << "";
    QTest::newRow("no match") << "BRAHIMI"
                              << "AMINE" << true << "";
    // Without the waiting list shown, even an exact match stays untied.
    QTest::newRow("waiting list not built") << "SALHI"
                                            << "AMINE" << false << "";
}

void TestDataModule::typedEntryTiedToExactNames() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(bool, withList);
    QFETCH(QString, tiedTo);

    QVERIFY(openModule());
    addPatient(module_->con_vireon->handle(), "1/2026", "SALHI", "AMINA");
    addPatient(module_->con_vireon->handle(), "2/2026", "SALHI", "AMINE");
    module_->setWaitingListShown(withList);
    db::DataSet* waiting = module_->IBCTable_SalleAttente;
    QVERIFY(waiting->open());
    QVERIFY(waiting->append());
    waiting->setValue("NOM_PATIENT", nom);
    waiting->setValue("PRENOM_PATIENT", prenom);
    QVERIFY2(waiting->post(), qPrintable(waiting->lastError()));
    QCOMPARE(waiting->value("CODE_PATIENT").toString(), tiedTo);
}

// Two patients have identical names, so a code set by hand (2/2026) must survive the post instead
// of being replaced by the first namesake, 1/2026.
void TestDataModule::namesakeKeepsItsTie() {
    QVERIFY(openModule());
    const QSqlDatabase handle = module_->con_vireon->handle();
    addPatient(handle, "1/2026", "SALHI", "AMINE");
    addPatient(handle, "2/2026", "SALHI", "AMINE");
    addPatient(handle, "3/2026", "BRAHIMI", "SAMIR");
    module_->setWaitingListShown(true);
    db::DataSet* waiting = module_->IBCTable_SalleAttente;
    QVERIFY(waiting->open());
    QVERIFY(waiting->append());
    waiting->setValue("NOM_PATIENT", "SALHI");
    waiting->setValue("PRENOM_PATIENT", "AMINE");
    waiting->setValue("CODE_PATIENT", "2/2026");
    QVERIFY2(waiting->post(), qPrintable(waiting->lastError()));
    QCOMPARE(waiting->value("CODE_PATIENT").toString(), QString("2/2026"));
    // Names changed to another patient's: the entry follows them.
    waiting->setValue("NOM_PATIENT", "BRAHIMI");
    waiting->setValue("PRENOM_PATIENT", "SAMIR");
    QVERIFY(waiting->post());
    // Changing both names to those of a single other patient re-ties the entry to that patient's
    // code.
    QCOMPARE(waiting->value("CODE_PATIENT").toString(), QString("3/2026"));
}

void TestDataModule::prescriptionTablesFollowTheConsultationWindow() {
    QVERIFY(openModule());
    const QSqlDatabase handle = module_->con_vireon->handle();
    addPatient(handle, "1/2026", "A", "B");
    VERIFY_SQL(handle, "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
                       "VALUES ('M', 'N', 'S')");
    for (int c : {1, 2})
        VERIFY_SQL(handle,
                   "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                   "MOTIFS_CONSULTATION) VALUES (:c, '1/2026', 'X')",
                   {"c", c});
    // Consultation 1 gets two prescriptions and consultation 2 gets one, so the filtered counts
    // below are 2 and then 1, out of 3 in all.
    for (int c : {1, 1, 2})
        VERIFY_SQL(handle,
                   "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, "
                   "CODE_CONSULTATION) VALUES (GEN_ID(GEN_TB_ORDONNANCE_ID, 1), 1, :c)",
                   {"c", c});
    db::DataSet* prescriptions = module_->IBCTable_Ordonnance;
    QVERIFY(prescriptions->open());
    QCOMPARE(prescriptions->recordCount(), 3);
    {
        // What the consultation window will hold: its patient and their consultations.
        db::DataSet patient(module_->con_vireon);
        patient.setTableName("TB_PATIENT");
        QVERIFY(patient.open());
        db::DataSet consultations(module_->con_vireon);
        consultations.setTableName("TB_CONSULTATION");
        // Ordering makes consultation 1 the current row after open(), so linking shows its 2
        // prescriptions, and next() moves to consultation 2 with 1.
        consultations.setOrderBy("CODE_CONSULTATION");
        QVERIFY(consultations.open());
        module_->linkConsultationWindow(&consultations, &patient);
        QCOMPARE(prescriptions->recordCount(), 2);
        QVERIFY(consultations.next());
        QCOMPARE(prescriptions->recordCount(), 1);
        QVERIFY(prescriptions->append());
        // A new prescription takes its CODE_CONSULTATION from the window's current consultation,
        // here 2.
        QCOMPARE(prescriptions->value("CODE_CONSULTATION").toInt(), 2);
        prescriptions->cancel();
        module_->unlinkConsultationWindow();
    }
    // Closed with the window rather than left to read and count the whole table; opened
    // again, it lists every prescription.
    QVERIFY(!prescriptions->isActive());
    QVERIFY(prescriptions->open());
    QCOMPARE(prescriptions->recordCount(), 3);
}

void TestDataModule::notificationsBetweenWorkstations() {
    // The server engine is needed because the changes must come from a second connection, the
    // "front desk", for the alerter to hear them.
    QVERIFY(openModule(TestDatabase::Server));
    QVERIFY(module_->IBCTable_Patient->open());
    QCOMPARE(module_->IBCTable_Patient->recordCount(), 0);

    auto frontDesk = database_->connect("front desk");
    QVERIFY(frontDesk->isOpen());
    QVERIFY(settleNotifications(module_->IBCAlerter1, frontDesk->handle()));
    addPatient(frontDesk->handle(), "1/2026", "KACI", "LINA");
    // QTRY polls while processing events, for up to 5000 ms, since the event reaches the module
    // only through the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(module_->IBCTable_Patient->recordCount(), 1, 5000);
    QCOMPARE(module_->IBCTable_Patient->value("NOM_PATIENT").toString(), QString("KACI"));

    // The consultation window's table is re-read while the window lives.
    db::DataSet patient(module_->con_vireon);
    patient.setTableName("TB_PATIENT");
    QVERIFY(patient.open());
    db::DataSet consultations(module_->con_vireon);
    consultations.setTableName("TB_CONSULTATION");
    QVERIFY(consultations.open());
    // While linked, CONSULTATION events from the other connection re-read this local data set.
    module_->linkConsultationWindow(&consultations, &patient);
    VERIFY_SQL(frontDesk->handle(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                                    "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 'X')");
    QTRY_COMPARE_WITH_TIMEOUT(consultations.recordCount(), 1, 5000);
    // Unlinked before the local data sets go out of scope at the end of the function.
    module_->unlinkConsultationWindow();

    // Another front desk's entry, then the doctor's tick, show in the open waiting list.
    db::DataSet* waiting = module_->IBCTable_SalleAttente;
    QVERIFY(waiting->open());
    VERIFY_SQL(frontDesk->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (1, 'KACI', 'LINA', CURRENT_DATE, -1)");
    QTRY_COMPARE_WITH_TIMEOUT(waiting->recordCount(), 1, 5000);
    // Only the tick changes; the test waits for the current row's EXAMEN to go from -1 to 1.
    VERIFY_SQL(frontDesk->handle(), "UPDATE TB_SALLE_ATTENTE SET EXAMEN = 1 WHERE CODE = 1");
    QTRY_COMPARE_WITH_TIMEOUT(waiting->value("EXAMEN").toInt(), 1, 5000);
}

void TestDataModule::ignoredNotifications() {
    QVERIFY(openModule());
    const QSqlDatabase handle = module_->con_vireon->handle();
    // The patient table is not open yet (the login dialog is still up): nothing happens.
    module_->IBCAlerter1Event("PATIENT", 1);
    QVERIFY(!module_->IBCTable_Patient->isActive());

    QVERIFY(module_->IBCTable_Patient->open());
    addPatient(handle, "1/2026", "A", "B");
    // Lower case, mixed case, plural and empty names are all ignored, so the patient added at 548
    // is not yet read.
    for (const char* name : {"patient", "Patient", "PATIENTS", ""})
        module_->IBCAlerter1Event(name, 1);
    QCOMPARE(module_->IBCTable_Patient->recordCount(), 0);
    // The exact name re-reads the table even with a count other than 1.
    module_->IBCAlerter1Event("PATIENT", 3);
    QCOMPARE(module_->IBCTable_Patient->recordCount(), 1);

    // A consultation window that has closed is no longer re-read.
    db::DataSet consultations(module_->con_vireon);
    consultations.setTableName("TB_CONSULTATION");
    QVERIFY(consultations.open());
    // The module's own patient table serves as the window's patient here.
    module_->linkConsultationWindow(&consultations, module_->IBCTable_Patient);
    module_->unlinkConsultationWindow();
    VERIFY_SQL(handle, "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                       "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 'X')");
    module_->IBCAlerter1Event("CONSULTATION", 1);
    // Neither CONSULTATION nor ANALYSES re-reads a window that has been unlinked.
    module_->IBCAlerter1Event("ANALYSES", 1);
    QCOMPARE(consultations.recordCount(), 0);
}

void TestDataModule::factureOpensSettledInvoices() {
    QVERIFY(openModule());
    const QSqlDatabase handle = module_->con_vireon->handle();
    addPatient(handle, "1/2026", "A", "B");
    VERIFY_SQL(handle, "INSERT INTO TB_FACTURE_REGLEE (CODE_PATIENT) VALUES ('1/2026')");
    QVERIFY(!module_->IBCTable_Fact_Reglee->isActive());
    // Unlike PATIENT for the patient table, a FACTURE event opens the settled-invoice table when
    // it is closed.
    module_->IBCAlerter1Event("FACTURE", 1);
    QVERIFY(module_->IBCTable_Fact_Reglee->isActive());
    QCOMPARE(module_->IBCTable_Fact_Reglee->recordCount(), 1);
}

VIREON_TEST_MAIN(TestDataModule)
#include "tst_datamodule.moc"
