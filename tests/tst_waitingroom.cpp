/*
 * Drives the front desk's waiting-room page end to end through a fixture window and checks both
 * what the grid shows and what TB_SALLE_ATTENTE really holds. Each test seeds the database with
 * SQL helpers, then calls logIn, then clicks toolbar buttons, types into grid cells and answers
 * modal boxes through ModalAnswerer. entries() and marker() read the tables back with their own
 * DataSet, so results do not depend on the grid's cached rows. init pins the clock before the
 * fixture is built and cleanup tears down and releases it, so every test, and every data row,
 * starts on kToday at kNow.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "common/Clock.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/Sql.h"
#include "frontdesk/WaitingRoomPage.h"
#include "ui/DataGrid.h"
#include "ui/MessageBox.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>

namespace {

// Day the clock is pinned to; other days are derived with addDays, so no test depends on the real
// date.
const QDate kToday(2026, 3, 10);
// Time the clock reports; entries created by the page take it, which is why their expected rows
// end in "09:30" while addEntry rows end in "08:00".
const QTime kNow(9, 30);

// Renders a date the way the page's messages show it, e.g. kToday becomes "10/03/2026".
QString frenchDate(const QDate& date) {
    return date.toString("dd/MM/yyyy");
}

} // namespace

// Every private slot is a Qt Test case; a slot ending in _data fills the rows for the slot of the
// same name, which then runs once per row with init and cleanup around each run.
class TestWaitingRoom : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void listLayout();
    void toolbarCommandsAndTheirStates();
    void dayStartCopiesTodaysAppointmentsOnce();
    void dayStartCopiesEveryAppointmentOfABusyDay();
    void dayFilter();
    void typedEntryIsTiedByExactNames_data();
    void typedEntryIsTiedByExactNames();
    void keyboardInTheList();
    void createPatientFileForANewPatient_data();
    void createPatientFileForANewPatient();
    void createPatientFileForAnExistingPatient_data();
    void createPatientFileForAnExistingPatient();
    void createPatientFileStoresTheFileBeingChangedFirst_data();
    void createPatientFileStoresTheFileBeingChangedFirst();
    void createPatientFileHint_data();
    void createPatientFileHint();
    void nextPatient_data();
    void nextPatient();
    void purge_data();
    void purge();
    void bookFromPatientList();
    void bookAFileBeingWritten_data();
    void bookAFileBeingWritten();
    void innerPageChangeRereads();
    void nextPatientReachesAnotherWorkstation();

private:
    // Builds the fixture on the given engine; init uses Embedded, and
    // nextPatientReachesAnotherWorkstation calls it again with Server.
    void setUp(TestDatabase::Engine engine);
    void logIn();
    void addPatient(const QString& code, const QString& nom, const QString& prenom);
    // Books patient `patient` with doctor 1 and consultation 1; CODE_RDV comes from appointments_,
    // so the booking order of a test is the CODE_RDV order.
    void addAppointment(const QString& patient, const QDate& day);
    // EXAMEN defaults to -1, the value the page itself stores for a waiting entry; 1 reads as
    // examined, while 0 and null read as partly checked in listLayout.
    void addEntry(const QString& nom, const QString& prenom, const QDate& day,
                  const QVariant& examen = -1, const QVariant& patient = {});
    void setMarker(const QString& name);
    QStringList entries(const QDate& day) const;
    QStringList marker() const;
    int shownRows() const;
    void selectRow(int row);
    // Looks a toolbar button up by object name through the fixture.
    QToolButton* button(const char* name) { return desk_.widget<QToolButton>(name); }
    QTabWidget* pages() { return desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient"); }
    QWidget* focusedEditor() const;
    void type(const QString& text);

    // Owns the main window and the test database; recreated by setUp and torn down in cleanup.
    FrontDeskFixture desk_;
    // The waiting-list grid; shownRows, selectRow and focusedEditor all go through it, so it must
    // be looked up again after each setUp.
    QTableView* view_ = nullptr;
    // Last CODE_RDV handed out; reset in setUp so keys start at 1 in every test.
    int appointments_ = 0;
};

void TestWaitingRoom::init() {
    // Set before setUp so the window is built under the pinned time; Clock::reset in cleanup
    // undoes it.
    Clock::set(QDateTime(kToday, kNow));
    setUp(TestDatabase::Embedded);
}

void TestWaitingRoom::setUp(TestDatabase::Engine engine) {
    desk_.setUp(engine);
    desk_.addUser("SECRETAIRE", "pw", "SECRETAIRE");
    // Appointments are booked at a consultation by a doctor.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')");
    // TB_RDV rows written by addAppointment point at doctor 1 and consultation 1, so both rows
    // must exist before any booking.
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_MEDECIN, "
                            "MOTIFS_CONSULTATION) VALUES (1, 1, 'CONTROLE')");
    // Restarts appointment keys at 1 for this database.
    appointments_ = 0;
    // Fetched after desk_.setUp because the fixture builds a new window each time.
    view_ = desk_.widget<QTableView>("cxGrid1DBTableView_ListeRDV");
}

void TestWaitingRoom::cleanup() {
    // The fixture goes first, while the pinned clock is still in place.
    desk_.tearDown();
    Clock::reset();
}

void TestWaitingRoom::logIn() {
    // Fixed window size gives the grid room, so the visualRect centres clicked by selectRow lie on
    // visible cells.
    desk_.window()->resize(1200, 800);
    desk_.logIn("SECRETAIRE", "SECRETAIRE");
    // Key clicks are sent to the focus widget, which only receives them once the window is active;
    // qWaitForWindowActive waits for that.
    QApplication::setActiveWindow(desk_.window());
    QVERIFY(QTest::qWaitForWindowActive(desk_.window()));
    // Every test starts from the waiting-room page being current after login.
    QCOMPARE(pages()->currentIndex(), int(Tfm_Main::PageSalleAttente));
}

void TestWaitingRoom::addPatient(const QString& code, const QString& nom, const QString& prenom) {
    // Sex and birth date are fixed; only the code and the two names vary between patients.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES (:c, :n, :p, 'MASCULIN', '1980-01-01')",
               {"c", code}, {"n", nom}, {"p", prenom});
}

void TestWaitingRoom::addAppointment(const QString& patient, const QDate& day) {
    // Pre-increment makes the first appointment of a test CODE_RDV 1.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, CODE_CONSULTATION, "
               "DATE_RDV) VALUES (:r, :c, 1, 1, :d)",
               {"r", ++appointments_}, {"c", patient}, {"d", day});
}

void TestWaitingRoom::addEntry(const QString& nom, const QString& prenom, const QDate& day,
                               const QVariant& examen, const QVariant& patient) {
    // CODE comes from a generator, so CODE order is insertion order, which entries() relies on;
    // the fixed 08:00 keeps seeded rows apart from rows stamped with the clock time.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "HEURE_VISITE, EXAMEN, CODE_PATIENT) VALUES (GEN_ID(GEN_TB_SALLE_ATTENTE_ID, 1), "
               ":n, :p, :d, '08:00', :e, :c)",
               {"n", nom}, {"p", prenom}, {"d", day}, {"e", examen}, {"c", patient});
}

void TestWaitingRoom::setMarker(const QString& name) {
    // Emptying the table first keeps at most one marker row; an empty name leaves none, the "no
    // marker row yet" case of nextPatient.
    VERIFY_SQL(desk_.sql(), "DELETE FROM TB_TMP_ATTENTE");
    if (!name.isEmpty())
        VERIFY_SQL(desk_.sql(), "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES (:n)", {"n", name});
}

// "NOM PRENOM|CODE_PATIENT|EXAMEN|HEURE" per entry of the day, in CODE order.
QStringList TestWaitingRoom::entries(const QDate& day) const {
    // A separate dataset on the module's connection reads what is stored, not what the grid holds.
    db::DataSet set(desk_.module()->con_vireon);
    set.setSql("SELECT NOM_PATIENT, PRENOM_PATIENT, CODE_PATIENT, EXAMEN, HEURE_VISITE "
               "FROM TB_SALLE_ATTENTE WHERE JOUR_VISITE = :d ORDER BY CODE");
    set.setParam("d", day);
    // A failure is only logged; the list then comes back empty or short and the caller's
    // comparison reports it.
    if (!set.open() || !set.countNow())
        qWarning() << set.lastError();
    QStringList rows;
    // Example: addEntry("DUPONT", "JEAN", kToday, 1, "1/2026") gives "DUPONT JEAN|1/2026|1|08:00";
    // an entry typed as "durand" with no file gives "DURAND ||-1|09:30", the empty first name
    // leaving a trailing blank and the null code an empty field.
    for (int row = 0; row < set.recordCount(); ++row)
        rows << QStringLiteral("%1 %2|%3|%4|%5")
                    .arg(set.valueAt(row, "NOM_PATIENT").toString(),
                         set.valueAt(row, "PRENOM_PATIENT").toString(),
                         set.valueAt(row, "CODE_PATIENT").toString(),
                         set.valueAt(row, "EXAMEN").isNull()
                             ? QString("null")
                             : set.valueAt(row, "EXAMEN").toString(),
                         set.valueAt(row, "HEURE_VISITE").toTime().toString("HH:mm"));
    return rows;
}

// One string per marker row; an empty list means the table has no row.
QStringList TestWaitingRoom::marker() const {
    db::DataSet set(desk_.module()->con_vireon);
    set.setSql("SELECT NOM_PRENOM FROM TB_TMP_ATTENTE");
    if (!set.open())
        qWarning() << set.lastError();
    QStringList names;
    for (int row = 0; row < set.recordCount(); ++row)
        names << set.valueAt(row, "NOM_PRENOM").toString();
    return names;
}

int TestWaitingRoom::shownRows() const {
    // Zero while the view has no model yet.
    return view_->model() ? view_->model()->rowCount() : 0;
}

void TestWaitingRoom::selectRow(int row) {
    const QModelIndex cell = view_->model()->index(row, 0);
    // Clicks the cell's centre as a user would, then checks that the dataset's current record
    // followed the click to the same row.
    QTest::mouseClick(view_->viewport(), Qt::LeftButton, {}, view_->visualRect(cell).center());
    QCOMPARE(desk_.module()->IBCTable_SalleAttente->currentIndex(), row);
}

QWidget* TestWaitingRoom::focusedEditor() const {
    QWidget* focus = QApplication::focusWidget();
    // Returns the focused widget only when it is an open cell editor inside the view; null means
    // no editor is open, even if the view itself has focus.
    return focus && focus != view_ && view_->isAncestorOf(focus) ? focus : nullptr;
}

// Keys go where the focus is, as they do for a person typing: the first key of a cell opens
// its editor, which takes the rest.
void TestWaitingRoom::type(const QString& text) {
    // Each character is converted with toLatin1, so the text is expected to be plain ASCII; the
    // widget is fetched again per key because the first key moves the focus into a new editor.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

// --- tests -----------------------------------------------------------------------------

void TestWaitingRoom::listLayout() {
    // EXAMEN values 1, -1, 0 and null, checked below to read as Checked, Unchecked,
    // PartiallyChecked and PartiallyChecked.
    addEntry("A", "EXAMINE", kToday, 1);
    addEntry("B", "ATTEND", kToday, -1);
    addEntry("C", "ZERO", kToday, 0);
    addEntry("D", "SANS", kToday, QVariant());
    logIn();

    // The inner tab widget of the page: the list tab first, the calendar tab present but hidden.
    auto* inner = desk_.widget<QTabWidget>("RzPageControl1");
    QCOMPARE(inner->tabText(0), QString("LISTE DES RDV"));
    QCOMPARE(inner->widget(0)->objectName(), QString("TabSheet_RDV"));
    QCOMPARE(inner->tabText(1), QString("CALENDRIER"));
    QVERIFY(!inner->isTabVisible(1));

    // Tooltips and button names are paired by position.
    const QStringList hints{"Prendre un RDV", "Supprimer un RDV",       "Valider",
                            "Annuler",        "Créer la fiche patient", "Prochain patient ...",
                            "Purger la Liste"};
    const char* names[] = {"RzToolButton_AddSalleAttente",   "RzToolButton_DeleteSalleAttente",
                           "RzToolButton_SaveSalleAttente",  "RzToolButton_CancelSalleAttente",
                           "RzToolButton_CreatePatientFile", "RzToolButton_Prochain_Patient",
                           "RzToolButton_Purger_Liste"};
    for (int i = 0; i < hints.size(); ++i)
        QCOMPARE(button(names[i])->toolTip(), hints[i]);

    // The day picker starts ticked on today, and today is drawn bold in its calendar.
    auto* picker = desk_.widget<DayPicker>("rzDate_RDV");
    QVERIFY(picker->isChecked());
    QCOMPARE(picker->date(), kToday);
    QCOMPARE(picker->dateEdit()->calendarWidget()->dateTextFormat(kToday).fontWeight(),
             int(QFont::Bold));

    // Hidden columns stay hidden when the rows are read again.
    QVERIFY(desk_.module()->IBCTable_SalleAttente->refresh());
    // Only columns left visible after the refresh are collected, so a column that reappeared would
    // show up as an extra header.
    QStringList headers;
    for (int column = 0; column < view_->model()->columnCount(); ++column)
        if (!view_->isColumnHidden(column))
            headers << view_->model()->headerData(column, Qt::Horizontal).toString();
    QCOMPARE(headers, (QStringList{"NOM", "PRENOM", "DATE", "HEURE", "Examiné ?"}));
    // Each field has a column object named after the grid plus the field name.
    for (const char* field : {"NOM_PATIENT", "PRENOM_PATIENT", "JOUR_VISITE", "HEURE_VISITE",
                              "CODE", "CODE_PATIENT", "EXAMEN"})
        QVERIFY2(view_->findChild<QObject*>(QString("cxGrid1DBTableView_ListeRDV") + field), field);
    // Keeps checking the model's consistency for the rest of the test and fails it through QtTest
    // on any breach.
    QAbstractItemModelTester tester(view_->model(),
                                    QAbstractItemModelTester::FailureReportingMode::QtTest);

    // Looks the EXAMEN column up by field name rather than assuming its position.
    const int examen = qobject_cast<db::DataSetModel*>(view_->model())->columnOf("EXAMEN");
    QList<Qt::CheckState> states;
    for (int row = 0; row < shownRows(); ++row)
        states << WaitingRoomPage::examState(view_->model()->index(row, examen).data(Qt::EditRole));
    QCOMPARE(states, (QList<Qt::CheckState>{Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked,
                                            Qt::PartiallyChecked}));
    // "Examiné ?" is read-only: no editor opens on it.
    view_->setFocus();
    // Row 1 is "B ATTEND" with EXAMEN -1.
    view_->setCurrentIndex(view_->model()->index(1, examen));
    // On an editable cell the first key would open an editor (see type); here none may open and
    // the dataset must stay out of edit.
    QTest::keyClick(view_, Qt::Key_1);
    QVERIFY(!focusedEditor());
    QVERIFY(!desk_.module()->IBCTable_SalleAttente->isEditing());
}

void TestWaitingRoom::toolbarCommandsAndTheirStates() {
    logIn();
    auto* grid = desk_.widget<ui::DataGrid>("cxGrid1");
    // With no rows the grid shows its empty-list text.
    QVERIFY(grid->isEmptyTextShown());
    QCOMPARE(grid->emptyText(), QString("Liste d'attente vide"));
    // add is the state of "Prendre un RDV"; save that of "Valider" and "Annuler" together;
    // withRows that of the four commands that need a stored row.
    struct State {
        bool add, save, withRows;
    };
    const auto expect = [this](State state) {
        QCOMPARE(button("RzToolButton_AddSalleAttente")->isEnabled(), state.add);
        QCOMPARE(button("RzToolButton_SaveSalleAttente")->isEnabled(), state.save);
        QCOMPARE(button("RzToolButton_CancelSalleAttente")->isEnabled(), state.save);
        for (const char* name : {"RzToolButton_DeleteSalleAttente", "RzToolButton_Prochain_Patient",
                                 "RzToolButton_CreatePatientFile", "RzToolButton_Purger_Liste"})
            QCOMPARE(button(name)->isEnabled(), state.withRows);
    };
    // Empty list: only adding is possible.
    expect({true, false, false});

    // "Annuler" drops a new entry.
    desk_.click("RzToolButton_AddSalleAttente");
    // During an insert, adding is off, storing and cancelling are on, and row commands stay off
    // because no row is stored yet.
    expect({false, true, false});
    QVERIFY(focusedEditor());
    // Typed in lower case; the stored name comes back upper-cased.
    QTest::keyClicks(focusedEditor(), "durand");
    desk_.click("RzToolButton_CancelSalleAttente");
    expect({true, false, false});
    QCOMPARE(shownRows(), 0);
    QVERIFY(entries(kToday).isEmpty());

    // "Valider" stores it, for today at the current time, waiting.
    desk_.click("RzToolButton_AddSalleAttente");
    QTest::keyClicks(focusedEditor(), "durand");
    desk_.click("RzToolButton_SaveSalleAttente");
    // Empty first name, no patient code, EXAMEN -1 and the clock's 09:30.
    QCOMPARE(entries(kToday), QStringList{"DURAND ||-1|09:30"});
    expect({true, false, true});
    QVERIFY(!grid->isEmptyTextShown());

    // "Supprimer un RDV" asks first.
    ModalAnswerer answers;
    // The first attempt is refused and the entry stays; the second is accepted, so the same prompt
    // is seen twice.
    answers.answer("Annuler");
    desk_.click("RzToolButton_DeleteSalleAttente");
    QCOMPARE(entries(kToday).size(), 1);
    answers.answer("OK");
    desk_.click("RzToolButton_DeleteSalleAttente");
    QCOMPARE(answers.seen(),
             QStringList(2, "Confirmer|Supprimer [DURAND ] de la salle d'attente?"));
    QVERIFY(entries(kToday).isEmpty());
    QCOMPARE(shownRows(), 0);
    expect({true, false, false});
}

void TestWaitingRoom::dayStartCopiesTodaysAppointmentsOnce() {
    // Six patients covering: booked today, tomorrow, yesterday, twice today, a namesake, and one
    // already waiting.
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    addPatient("3/2026", "BERNARD", "ANNE");
    addPatient("4/2026", "DUPONT", "JEAN"); // a namesake of 1/2026
    addPatient("5/2026", "PETIT", "LEA");
    addPatient("6/2026", "LEROY", "MARC");
    // LEROY MARC already waits today under 6/2026, so his appointment for today must not add a
    // second entry.
    addEntry("LEROY", "MARC", kToday, 1, "6/2026");
    addAppointment("5/2026", kToday);
    addAppointment("2/2026", kToday);
    // Tomorrow's and yesterday's appointments (3/2026 and 1/2026) must not be copied.
    addAppointment("3/2026", kToday.addDays(1));
    addAppointment("4/2026", kToday);
    addAppointment("5/2026", kToday); // booked twice
    addAppointment("1/2026", kToday.addDays(-1));
    addAppointment("6/2026", kToday); // already in today's list
    logIn();

    // In booking order.
    const QStringList expected{"LEROY MARC|6/2026|1|08:00", "PETIT LEA|5/2026|-1|09:30",
                               "MARTIN PAUL|2/2026|-1|09:30", "DUPONT JEAN|4/2026|-1|09:30"};
    QCOMPARE(entries(kToday), expected);
    QCOMPARE(shownRows(), 4);
    QVERIFY(entries(kToday.addDays(1)).isEmpty());

    // Coming back copies nothing again, but an appointment booked meanwhile comes in.
    addAppointment("3/2026", kToday);
    // Moving the clock to 11:00 makes the late copy recognisable by its time.
    Clock::set(QDateTime(kToday, QTime(11, 0)));
    // Two returns through two different pages must add the late booking once and repeat none of
    // the others.
    pages()->setCurrentIndex(Tfm_Main::PageListePatient);
    pages()->setCurrentIndex(Tfm_Main::PageSalleAttente);
    pages()->setCurrentIndex(Tfm_Main::PagePatient);
    pages()->setCurrentIndex(Tfm_Main::PageSalleAttente);
    QCOMPARE(entries(kToday), QStringList(expected) << "BERNARD ANNE|3/2026|-1|11:00");
    QCOMPARE(shownRows(), 5);
}

void TestWaitingRoom::dayStartCopiesEveryAppointmentOfABusyDay() {
    // More appointments than one page of rows.
    VERIFY_SQL(desk_.sql(),
               "EXECUTE BLOCK AS DECLARE n INTEGER = 1; BEGIN "
               "WHILE (n <= 250) DO BEGIN "
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE) VALUES (:n || '/2026', 'PATIENT', 'N' || :n, 'FEMININ', "
               "'1990-05-05'); "
               "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, CODE_MEDECIN, "
               "CODE_CONSULTATION, DATE_RDV) VALUES (:n, :n || '/2026', 1, 1, "
               "'2026-03-10'); "
               "n = n + 1; END END");
    // The block created 250 patients "1/2026" to "250/2026", each with one appointment today whose
    // CODE_RDV equals its number.
    logIn();
    QCOMPARE(entries(kToday).size(), 250);
    // The last copy is the highest CODE_RDV, so the copies keep booking order across the whole
    // batch.
    QCOMPARE(entries(kToday).last(), QString("PATIENT N250|250/2026|-1|09:30"));
    // QTRY_COMPARE waits, since the grid may need more than one fetch before all 250 rows are in
    // the model.
    QTRY_COMPARE(shownRows(), 250);
}

void TestWaitingRoom::dayFilter() {
    const QDate yesterday = kToday.addDays(-1);
    addEntry("HIER", "UN", yesterday);
    addEntry("HIER", "DEUX", yesterday);
    addEntry("AUJOURDHUI", "UN", kToday);
    logIn();
    // Ticked on today, the list shows only today's entry.
    QCOMPARE(shownRows(), 1);

    auto* picker = desk_.widget<DayPicker>("rzDate_RDV");
    // Unticked, the day stops filtering: all 3 entries show.
    QTest::mouseClick(picker->checkBox(), Qt::LeftButton);
    QVERIFY(!picker->isChecked());
    QCOMPARE(shownRows(), 3);
    QTest::mouseClick(picker->checkBox(), Qt::LeftButton);
    QCOMPARE(shownRows(), 1);

    // Down on the day goes back one day.
    picker->dateEdit()->setFocus();
    QTest::keyClick(picker->dateEdit(), Qt::Key_Down);
    QCOMPARE(picker->date(), yesterday);
    QCOMPARE(shownRows(), 2);

    // The page becoming current brings the picker back to today.
    pages()->setCurrentIndex(Tfm_Main::PageListePatient);
    pages()->setCurrentIndex(Tfm_Main::PageSalleAttente);
    // Returning to the page resets the picker to today even after it was moved back a day.
    QCOMPARE(picker->date(), kToday);
    QCOMPARE(shownRows(), 1);
}

void TestWaitingRoom::typedEntryIsTiedByExactNames_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QString>("tiedTo");

    // Names tie to a file only when they equal the file's names after trimming, with case ignored;
    // a partial name leaves the code empty.
    QTest::newRow("exact names") << "dupont"
                                 << "jean"
                                 << "1/2026";
    // The stored names keep the blanks, so the expected row reads "  DUPONT   JEAN
    // |1/2026|-1|09:30" while the match still finds 1/2026.
    QTest::newRow("blanks around") << "  dupont "
                                   << " jean  "
                                   << "1/2026";
    QTest::newRow("last name partly") << "dupon"
                                      << "jean"
                                      << "";
    QTest::newRow("first name partly") << "dupont"
                                       << "je"
                                       << "";
}

void TestWaitingRoom::typedEntryIsTiedByExactNames() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QString, tiedTo);

    addPatient("1/2026", "DUPONT", "JEAN");
    logIn();
    desk_.click("RzToolButton_AddSalleAttente");
    QVERIFY(focusedEditor());
    // Typed into the editor that Add opened on the last-name cell.
    QTest::keyClicks(focusedEditor(), nom);
    // Tab moves to the first-name cell and opens its editor, checked just below.
    QTest::keyClick(focusedEditor(), Qt::Key_Tab);
    QVERIFY(focusedEditor());
    QTest::keyClicks(focusedEditor(), prenom);
    // Return commits the cell; QTRY waits for the editor to close before saving.
    QTest::keyClick(focusedEditor(), Qt::Key_Return);
    QTRY_VERIFY(!focusedEditor());
    desk_.click("RzToolButton_SaveSalleAttente");
    QCOMPARE(
        entries(kToday),
        QStringList{QString("%1 %2|%3|-1|09:30").arg(nom.toUpper(), prenom.toUpper(), tiedTo)});
}

void TestWaitingRoom::keyboardInTheList() {
    addEntry("MARTIN", "PAUL", kToday);
    logIn();
    auto* model = qobject_cast<db::DataSetModel*>(view_->model());
    const auto column = [model](const char* field) { return model->columnOf(field); };

    // A new row: the focus is in its first cell.
    desk_.click("RzToolButton_AddSalleAttente");
    // The new row is appended after MARTIN PAUL as row 1, with the last-name cell current.
    QCOMPARE(view_->currentIndex(), model->index(1, column("NOM_PATIENT")));
    QVERIFY(qobject_cast<QLineEdit*>(focusedEditor()));

    // Enter moves on cell by cell, with or without an editor open.
    QTest::keyClicks(focusedEditor(), "durand");
    QTest::keyClick(focusedEditor(), Qt::Key_Return);
    QTRY_COMPARE(view_->currentIndex(), model->index(1, column("PRENOM_PATIENT")));
    // After Return the last name is already in the dataset, upper-cased.
    QCOMPARE(desk_.module()->IBCTable_SalleAttente->value("NOM_PATIENT").toString(),
             QString("DURAND"));
    // No editor is open after moving on, so type() lets the first key open one.
    type("luc");
    QVERIFY(focusedEditor());
    // Enter from the keypad moves on like Return.
    QTest::keyClick(focusedEditor(), Qt::Key_Enter, Qt::KeypadModifier);
    QTRY_COMPARE(view_->currentIndex(), model->index(1, column("JOUR_VISITE")));
    // With no editor open, Return moves to the next cell too.
    QTest::keyClick(view_, Qt::Key_Return);
    QCOMPARE(view_->currentIndex(), model->index(1, column("HEURE_VISITE")));
    QTest::keyClick(view_, Qt::Key_Return);
    QCOMPARE(view_->currentIndex(), model->index(1, column("EXAMEN")));
    // Moving between cells of the new row has not stored it yet.
    QVERIFY(entries(kToday).size() == 1);

    // Leaving the changed row stores it.
    QTest::keyClick(view_, Qt::Key_Up);
    QCOMPARE(view_->currentIndex().row(), 0);
    // The stored row carries the clock time 09:30; the seeded one keeps 08:00.
    QCOMPARE(entries(kToday), (QStringList{"MARTIN PAUL||-1|08:00", "DURAND LUC||-1|09:30"}));
    QVERIFY(!desk_.module()->IBCTable_SalleAttente->isEditing());

    // Tab goes from cell to cell; an editor opened and left unchanged changes nothing.
    view_->setCurrentIndex(model->index(0, column("NOM_PATIENT")));
    QTest::keyClick(view_, Qt::Key_Tab);
    QCOMPARE(view_->currentIndex(), model->index(0, column("PRENOM_PATIENT")));
    // An editor opened by code and left unchanged must not put the dataset into edit when Tab
    // leaves it.
    view_->edit(view_->currentIndex());
    QVERIFY(focusedEditor());
    QTest::keyClick(focusedEditor(), Qt::Key_Tab);
    QTRY_COMPARE(view_->currentIndex(), model->index(0, column("JOUR_VISITE")));
    QVERIFY(!desk_.module()->IBCTable_SalleAttente->isEditing());
}

void TestWaitingRoom::createPatientFileForANewPatient_data() {
    QTest::addColumn<QString>("answer");
    QTest::newRow("yes") << "Oui";
    QTest::newRow("no") << "Non";
}

// The existing 1/2026 makes the new file's code 2/2026 in the yes row.
void TestWaitingRoom::createPatientFileForANewPatient() {
    QFETCH(QString, answer);
    addPatient("1/2026", "DUPONT", "JEAN");
    addEntry("NOUVEAU", "ALI", kToday);
    logIn();
    db::DataSet* patients = desk_.module()->IBCTable_Patient;

    ModalAnswerer answers;
    answers.answer(answer);
    desk_.click("RzToolButton_CreatePatientFile");
    QCOMPARE(answers.seen(),
             QStringList{"Confirmer|Voulez-vous créer la fiche du patient NOUVEAU ALI ?"});
    // Refused: no insert starts and the page does not change.
    if (answer == "Non") {
        QCOMPARE(patients->state(), db::DataSetState::Browse);
        QCOMPARE(pages()->currentIndex(), int(Tfm_Main::PageSalleAttente));
        return;
    }
    // Accepted: the patient dataset inserts with the entry's names, and the patient page opens
    // with its form enabled and focus on the sex field.
    QCOMPARE(patients->state(), db::DataSetState::Insert);
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOUVEAU"));
    QCOMPARE(patients->value("PRENOM_PATIENT").toString(), QString("ALI"));
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("2/2026"));
    QCOMPARE(pages()->currentIndex(), int(Tfm_Main::PagePatient));
    QVERIFY(desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    QCOMPARE(desk_.window()->focusWidget(), desk_.widget<QWidget>("cxdbtxtdt_SEXE"));
}

void TestWaitingRoom::createPatientFileForAnExistingPatient_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("page");
    QTest::newRow("yes") << "DUPONT"
                         << "Oui" << int(Tfm_Main::PagePatient);
    QTest::newRow("no") << "DUPONT"
                        << "Non" << int(Tfm_Main::PageSalleAttente);
    // The name check ignores them; so does the move to the file.
    QTest::newRow("blanks around") << " DUPONT "
                                   << "Non" << int(Tfm_Main::PageSalleAttente);
}

void TestWaitingRoom::createPatientFileForAnExistingPatient() {
    QFETCH(QString, nom);
    QFETCH(QString, answer);
    QFETCH(int, page);
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    // Entry names match 1/2026; the current patient is put on 2/2026 first so the move to 1/2026
    // can be seen.
    addEntry(nom, "JEAN", kToday);
    logIn();
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    QVERIFY(patients->locate("CODE_PATIENT", "2/2026"));

    ModalAnswerer answers;
    answers.answer(answer);
    desk_.click("RzToolButton_CreatePatientFile");
    QCOMPARE(answers.seen(), QStringList{QString("Confirmer|La fiche du patient %1 JEAN existe "
                                                 "déjà, voulez-vous la consulter ?")
                                             .arg(nom)});
    QCOMPARE(pages()->currentIndex(), page);
    // Either answer moves the dataset to the matching file; only "Oui" opens the patient page.
    QCOMPARE(patients->value("CODE_PATIENT").toString(), QString("1/2026"));
    QCOMPARE(patients->state(), db::DataSetState::Browse);
    QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
}

void TestWaitingRoom::createPatientFileStoresTheFileBeingChangedFirst_data() {
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QStringList>("seen");
    QTest::newRow("stored, then the new file")
        << "PAUL" << QStringList{"Confirmer|Voulez-vous créer la fiche du patient NOUVEAU ALI ?"};
    // An empty first name makes storing the changed file fail, so a second message appears.
    QTest::newRow("refused: the change stays to be corrected")
        << ""
        << QStringList{"Confirmer|Voulez-vous créer la fiche du patient NOUVEAU ALI ?",
                       "Vireon|Le champ 'PRENOM_PATIENT' doit avoir une valeur."};
}

// What the secretary types next must land in the new file, never in the one being changed.
void TestWaitingRoom::createPatientFileStoresTheFileBeingChangedFirst() {
    QFETCH(QString, prenom);
    QFETCH(QStringList, seen);
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    addEntry("NOUVEAU", "ALI", kToday);
    logIn();
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    // Puts 2/2026 into edit with a profession set and, in the refused row, an empty first name,
    // then returns to the waiting room without storing.
    QVERIFY(patients->locate("CODE_PATIENT", "2/2026"));
    QVERIFY(patients->setValue("PROFESSION", "BOULANGER"));
    QVERIFY(patients->setValue("PRENOM_PATIENT", prenom));
    pages()->setCurrentIndex(Tfm_Main::PageSalleAttente);

    ModalAnswerer answers;
    answers.answer("Oui");
    // A second answer is queued for the refusal message.
    if (seen.size() > 1)
        answers.answer("OK");
    // Row 0 is NOUVEAU ALI.
    selectRow(0);
    desk_.click("RzToolButton_CreatePatientFile");
    QCOMPARE(answers.seen(), seen);
    // The patient page opens in both rows.
    QCOMPARE(pages()->currentIndex(), int(Tfm_Main::PagePatient));
    QVariant stored;
    // Seeded patients have no profession, so the count tells whether the pending change reached
    // the table.
    QVERIFY(db::scalar(desk_.sql(), "SELECT COUNT(*) FROM TB_PATIENT WHERE PROFESSION IS NOT NULL",
                       {}, &stored));
    if (seen.size() > 1) {
        // Refused: the dataset stays in edit on MARTIN with the change kept, and nothing is
        // written.
        QCOMPARE(patients->state(), db::DataSetState::Edit);
        QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("MARTIN"));
        QCOMPARE(patients->value("PROFESSION").toString(), QString("BOULANGER"));
        QCOMPARE(stored.toInt(), 0);
        return;
    }
    // Stored first, then a new file begun for the entry.
    QCOMPARE(stored.toInt(), 1);
    QCOMPARE(patients->state(), db::DataSetState::Insert);
    QCOMPARE(patients->value("NOM_PATIENT").toString(), QString("NOUVEAU"));
    QCOMPARE(patients->value("PRENOM_PATIENT").toString(), QString("ALI"));
    QCOMPARE(desk_.window()->focusWidget(), desk_.widget<QWidget>("cxdbtxtdt_SEXE"));
}

void TestWaitingRoom::createPatientFileHint_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QString>("hint");

    QTest::newRow("file exists") << "DUPONT"
                                 << "JEAN"
                                 << "Consultation de la fiche du patient JEAN DUPONT";
    QTest::newRow("no file") << "MARTIN"
                             << "LUC"
                             << "Création de la fiche du patient LUC MARTIN";
    // Without a first name the tooltip falls back to the button's plain hint.
    QTest::newRow("no first name") << "DUPONT"
                                   << ""
                                   << "Créer la fiche patient";
}

void TestWaitingRoom::createPatientFileHint() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QString, hint);

    addPatient("1/2026", "DUPONT", "JEAN");
    addEntry(nom, prenom, kToday);
    logIn();
    QToolButton* target = button("RzToolButton_CreatePatientFile");
    // Two moves within the button give it hover movement; the tooltip is then expected to name the
    // entry's patient, first name first.
    QTest::mouseMove(target, QPoint(3, 3));
    QTest::mouseMove(target, target->rect().center());
    QCOMPARE(target->toolTip(), hint);
}

void TestWaitingRoom::nextPatient_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QVariant>("examen");
    QTest::addColumn<QString>("markerBefore"); // empty: no row
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("seen");
    QTest::addColumn<QString>("markerAfter");
    QTest::addColumn<QString>("currentPatient");
    QTest::addColumn<bool>("refused"); // the database refuses the marker

    const QString next = "Vireon|[%1] est le prochain patient qui passera chez le médecin.";
    const QString create = "Confirmer|Voulez-vous créer la fiche du patient %1 ?";
    // An examined entry only warns; the marker and the current patient are left as they were.
    QTest::newRow("examined") << "DUPONT"
                              << "JEAN" << QVariant(1) << "ANCIEN PATIENT"
                              << "OK"
                              << "Avertissement|DUPONT JEAN a déjà était examiné !"
                              << "ANCIEN PATIENT"
                              << "2/2026" << false;
    // A waiting entry with a file replaces the marker and moves the current patient to 1/2026.
    QTest::newRow("with a file") << "DUPONT"
                                 << "JEAN" << QVariant(-1) << "ANCIEN PATIENT"
                                 << "OK" << next.arg("DUPONT JEAN") << "DUPONT JEAN"
                                 << "1/2026" << false;
    // With no marker row yet, one is written.
    QTest::newRow("no marker row yet") << "DUPONT"
                                       << "JEAN" << QVariant() << ""
                                       << "OK" << next.arg("DUPONT JEAN") << "DUPONT JEAN"
                                       << "1/2026" << false;
    // Here beginnings of the names are enough to find 1/2026; the marker takes the names as typed.
    QTest::newRow("beginning of the names") << "DUP"
                                            << "JE" << QVariant(-1) << "ANCIEN PATIENT"
                                            << "OK" << next.arg("DUP JE") << "DUP JE"
                                            << "1/2026" << false;
    // No file found: the create prompt appears, and "Non" leaves everything unchanged.
    QTest::newRow("no file") << "LEROY"
                             << "MARC" << QVariant(-1) << "ANCIEN PATIENT"
                             << "Non" << create.arg("LEROY MARC") << "ANCIEN PATIENT"
                             << "2/2026" << false;
    // Mixed case is not matched to DUPONT JEAN here.
    QTest::newRow("letter case counts") << "Dupont"
                                        << "Jean" << QVariant(-1) << "ANCIEN PATIENT"
                                        << "Non" << create.arg("Dupont Jean") << "ANCIEN PATIENT"
                                        << "2/2026" << false;
    // An empty last name gives the prompt a leading blank.
    QTest::newRow("no last name") << ""
                                  << "JEAN" << QVariant(-1) << "ANCIEN PATIENT"
                                  << "Non" << create.arg(" JEAN") << "ANCIEN PATIENT"
                                  << "2/2026" << false;
    // The database rejects the marker; an error shows, the marker stays, but the current patient
    // has already moved to 1/2026.
    QTest::newRow("store refused") << "DUPONT"
                                   << "JEAN" << QVariant(-1) << "ANCIEN PATIENT"
                                   << "OK"
                                   << "Vireon|Erreur d'enregistrement"
                                   << "ANCIEN PATIENT"
                                   << "1/2026" << true;
}

void TestWaitingRoom::nextPatient() {
    QFETCH(QString, nom);
    QFETCH(QString, prenom);
    QFETCH(QVariant, examen);
    QFETCH(QString, markerBefore);
    QFETCH(QString, answer);
    QFETCH(QString, seen);
    QFETCH(QString, markerAfter);
    QFETCH(QString, currentPatient);
    QFETCH(bool, refused);

    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    addEntry(nom, prenom, kToday, examen);
    setMarker(markerBefore);
    // The check constraint rejects exactly the name this row would write.
    if (refused)
        VERIFY_SQL(desk_.sql(), "ALTER TABLE TB_TMP_ATTENTE ADD CONSTRAINT CHK_TEST_MARKER "
                                "CHECK (NOM_PRENOM <> 'DUPONT JEAN')");
    logIn();
    // Starting on 2/2026 makes any move to 1/2026 visible.
    QVERIFY(desk_.module()->IBCTable_Patient->locate("CODE_PATIENT", "2/2026"));

    ModalAnswerer answers;
    answers.answer(answer);
    desk_.click("RzToolButton_Prochain_Patient");
    QCOMPARE(answers.seen(), QStringList{seen});
    QCOMPARE(marker(), QStringList{markerAfter});
    QCOMPARE(desk_.module()->IBCTable_Patient->value("CODE_PATIENT").toString(), currentPatient);
    // The marker dataset must not stay in edit, also after a refused store.
    QVERIFY(!desk_.window()->IBCTable_TMP()->isEditing());
}

void TestWaitingRoom::purge_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");

    // "Oui" removes only the two waiting (-1) entries of the day; examined and null entries stay.
    QTest::newRow("yes") << "Oui"
                         << QStringList{"EXAMINE UN||1|08:00", "EXAMINE DEUX||1|08:00",
                                        "EXAMINE TROIS||1|08:00", "SANS VALEUR||null|08:00"};
    // "Non" keeps all six, in CODE order.
    QTest::newRow("no") << "Non"
                        << QStringList{"ATTEND UN||-1|08:00",    "EXAMINE UN||1|08:00",
                                       "ATTEND DEUX||-1|08:00",  "EXAMINE DEUX||1|08:00",
                                       "EXAMINE TROIS||1|08:00", "SANS VALEUR||null|08:00"};
}

void TestWaitingRoom::purge() {
    QFETCH(QString, answer);
    QFETCH(QStringList, left);

    addEntry("ATTEND", "UN", kToday, -1);
    addEntry("EXAMINE", "UN", kToday, 1);
    addEntry("ATTEND", "DEUX", kToday, -1);
    addEntry("EXAMINE", "DEUX", kToday, 1);
    addEntry("EXAMINE", "TROIS", kToday, 1);
    addEntry("SANS", "VALEUR", kToday, QVariant());
    // Tomorrow's waiting entry must survive: purging concerns only the picker's date.
    addEntry("DEMAIN", "AUSSI", kToday.addDays(1), -1);
    logIn();
    // The picker's date counts, ticked or not.
    QTest::mouseClick(desk_.widget<DayPicker>("rzDate_RDV")->checkBox(), Qt::LeftButton);

    ModalAnswerer answers;
    answers.answer(answer);
    desk_.click("RzToolButton_Purger_Liste");
    // The count of 2 covers waiting entries of kToday only, not the null one nor tomorrow's.
    QCOMPARE(
        answers.seen(),
        QStringList{QString("Informations|[Date du : %1] -- 2 enregistrement(s) à supprimer de "
                            "la salle d'attente. Continuer Oui/Non ?")
                        .arg(frenchDate(kToday))});
    QCOMPARE(entries(kToday), left);
    QCOMPARE(entries(kToday.addDays(1)).size(), 1);
    // The picker is unticked, so the grid also shows tomorrow's entry.
    QCOMPARE(shownRows(), left.size() + 1);
}

void TestWaitingRoom::bookFromPatientList() {
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    // A namesake of 1/2026; the entry must carry the code of the patient selected.
    addPatient("3/2026", "DUPONT", "JEAN"); // a namesake of 1/2026
    logIn();
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    auto* rdv = desk_.widget<QAbstractButton>("RzTB_RDV");
    QVERIFY(rdv);
    // The patient list's booking button, labelled with its text.
    QCOMPARE(rdv->text(), QString("Prendre RDV"));

    pages()->setCurrentIndex(Tfm_Main::PageListePatient);
    QVERIFY(patients->locate("CODE_PATIENT", "3/2026"));
    // From the keyboard: a tool button takes no focus.
    QTest::keyClick(desk_.window(), Qt::Key_R, Qt::AltModifier);
    QTRY_COMPARE(pages()->currentIndex(), int(Tfm_Main::PageSalleAttente)); // an animated click
    // The entry carries 3/2026, not the namesake's code, and the clock time.
    QCOMPARE(entries(kToday), QStringList{"DUPONT JEAN|3/2026|-1|09:30"});
    QCOMPARE(shownRows(), 1);
    // Booking stores the entry at once; the waiting list is not left in edit.
    QVERIFY(!desk_.module()->IBCTable_SalleAttente->isEditing());

    // Twice the same day: warned, even with the list showing another day.
    QTest::keyClick(desk_.widget<DayPicker>("rzDate_RDV")->dateEdit(), Qt::Key_Up);
    QCOMPARE(shownRows(), 0);
    pages()->setCurrentIndex(Tfm_Main::PageListePatient);
    ModalAnswerer answers;
    answers.answer("OK");
    QTest::mouseClick(rdv, Qt::LeftButton);
    QCOMPARE(answers.seen(), QStringList{QString("Avertissement|DUPONT a déjà pris un RDV pour le, "
                                                 "%1 !")
                                             .arg(frenchDate(kToday))});
    // A refused booking stays on the patient list and adds no entry.
    QCOMPARE(pages()->currentIndex(), int(Tfm_Main::PageListePatient));
    QCOMPARE(entries(kToday).size(), 1);

    // A patient whose appointment for today comes in with the day start is entered once.
    addAppointment("2/2026", kToday);
    // 2/2026 now has an appointment for today that the day start would copy.
    QVERIFY(patients->locate("CODE_PATIENT", "2/2026"));
    QTest::mouseClick(rdv, Qt::LeftButton);
    QCOMPARE(entries(kToday),
             (QStringList{"DUPONT JEAN|3/2026|-1|09:30", "MARTIN PAUL|2/2026|-1|09:30"}));
    // The new entry becomes the current waiting-list row.
    QCOMPARE(desk_.module()->IBCTable_SalleAttente->value("CODE_PATIENT").toString(),
             QString("2/2026"));
}

void TestWaitingRoom::bookAFileBeingWritten_data() {
    QTest::addColumn<QString>("prenom");
    QTest::addColumn<QStringList>("refusal");
    QTest::addColumn<QStringList>("entered");
    QTest::newRow("complete: stored, then booked")
        << "PAUL" << QStringList{} << QStringList{"MARTIN PAUL|1/2026|-1|09:30"};
    QTest::newRow("incomplete: refused, nothing booked")
        << "" << QStringList{"Vireon|Le champ 'PRENOM_PATIENT' doit avoir une valeur."}
        << QStringList{};
}

void TestWaitingRoom::bookAFileBeingWritten() {
    QFETCH(QString, prenom);
    QFETCH(QStringList, refusal);
    QFETCH(QStringList, entered);
    logIn();
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    // Starts a new patient file and fills it without storing; the first name is left out in the
    // incomplete row.
    desk_.click("Add_Patient");
    QCOMPARE(patients->state(), db::DataSetState::Insert);
    QVERIFY(patients->setValue("SEXE", "MASCULIN"));
    QVERIFY(patients->setValue("NOM_PATIENT", "MARTIN"));
    if (!prenom.isEmpty())
        QVERIFY(patients->setValue("PRENOM_PATIENT", prenom));
    QVERIFY(patients->setValue("DATE_NAISSANCE", QDate(1980, 1, 1)));
    // Leaving the patient page does not store the pending insert.
    pages()->setCurrentIndex(Tfm_Main::PageListePatient);
    ModalAnswerer answers;
    if (!refusal.isEmpty())
        answers.answer("OK");
    // Booking first stores the pending file; if that is refused, nothing is booked and the file
    // stays in edit.
    QTest::mouseClick(desk_.widget<QAbstractButton>("RzTB_RDV"), Qt::LeftButton);
    QCOMPARE(answers.seen(), refusal);
    QCOMPARE(entries(kToday), entered);
    QVERIFY(!desk_.module()->IBCTable_SalleAttente->isEditing());
    QCOMPARE(patients->isEditing(), !refusal.isEmpty());
}

void TestWaitingRoom::innerPageChangeRereads() {
    logIn();
    QCOMPARE(shownRows(), 0);
    // Written behind the page's back, as another workstation would.
    addEntry("AUTRE", "POSTE", kToday);
    auto* inner = desk_.widget<QTabWidget>("RzPageControl1");
    // Switching inner tabs away and back makes the list read the table again.
    inner->setCurrentIndex(1);
    inner->setCurrentIndex(0);
    QCOMPARE(shownRows(), 1);
}

void TestWaitingRoom::nextPatientReachesAnotherWorkstation() {
    // A server database so a second connection sees what the front desk stores.
    setUp(TestDatabase::Server);
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    addEntry("DUPONT", "JEAN", kToday);
    addEntry("MARTIN", "PAUL", kToday);
    // Stands for the doctor's workstation, reading through its own connection.
    std::unique_ptr<db::Connection> doctor = desk_.database().connect("doctor");
    QVERIFY(doctor->isOpen());
    // Joins every marker row with commas, or returns the error text, so a leftover second row
    // would show up in the comparison.
    const auto markerAtTheDoctor = [&doctor] {
        QVariant name;
        QString error;
        if (!db::scalar(doctor->handle(), "SELECT LIST(NOM_PRENOM, ',') FROM TB_TMP_ATTENTE", {},
                        &name, &error))
            return error;
        return name.toString();
    };
    logIn();

    ModalAnswerer answers;
    answers.answer("OK");
    // Row 0 is DUPONT JEAN.
    selectRow(0);
    desk_.click("RzToolButton_Prochain_Patient");
    QCOMPARE(markerAtTheDoctor(), QString("DUPONT JEAN"));

    // Another workstation names someone; the front desk's next one still wins.
    VERIFY_SQL(doctor->handle(), "UPDATE TB_TMP_ATTENTE SET NOM_PRENOM = 'AUTRE POSTE'");
    answers.answer("OK");
    selectRow(1);
    desk_.click("RzToolButton_Prochain_Patient");
    // answers.seen() keeps every message of the test; index 1 is the second one, after DUPONT's.
    QCOMPARE(answers.seen().value(1),
             QString("Vireon|[MARTIN PAUL] est le prochain patient qui passera chez le médecin."));
    // The front desk's name replaces the other workstation's, still as a single row.
    QCOMPARE(markerAtTheDoctor(), QString("MARTIN PAUL"));
}

// Builds main for this class; the moc include that follows is needed because the Q_OBJECT class is
// declared in this source file.
VIREON_TEST_MAIN(TestWaitingRoom)
#include "tst_waitingroom.moc"
