/*
 * Drives the front desk's patient file page as a user would: each test seeds TB_PATIENT by SQL,
 * logs in, clicks commands by object name and types into fields, then checks the patient data
 * set's state, the widgets and what was stored through stored() and storedCount(). init sets the
 * clock to 15 June 2017 so new codes take that year, and starts a StrayBoxes that records any
 * message box no ModalAnswerer answered; cleanup fails the test if it saw one. Expected boxes are
 * queued on a ModalAnswerer before the click that opens them. Two tests set the fixture up on a
 * server database so a second connection can act as another workstation.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/StrayBoxes.h"
#include "fixture/TestMain.h"

#include "common/Clock.h"
#include "db/Sql.h"
#include "frontdesk/PatientFilePage.h"
#include "ui/MessageBox.h"
#include "ui/Navigator.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

namespace {

// One row for addPatients; code is the CODE_PATIENT text, such as "1/2017".
struct Patient {
    QString code;
    QString nom;
    QString prenom;
};

} // namespace

class TestPatientFile : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void codeRule_data();
    void codeRule();
    void addDropsTheSearchAndCancelLeavesNoTrace();
    void newFileByKeyboard();
    void missingFirstNameIsRefusedAndKept();
    void refusedHistoryCanBeCorrected();
    void changeStoresAndReReads();
    void deletion_data();
    void deletion();
    void commandsFollowThePatientTable_data();
    void commandsFollowThePatientTable();
    void concurrentAdd();
    void concurrentChangeOffersReread_data();
    void concurrentChangeOffersReread();

private:
    void addPatients(const QList<Patient>& patients);
    void logIn();
    void pickBirthDate(const QDate& date);
    QVariant stored(const QString& code, const QString& column);
    int storedCount();
    // The page's patient data set, read from the module on each call.
    db::DataSet* patients() const { return desk_.module()->IBCTable_Patient; }

    FrontDeskFixture desk_;
    // Created anew in init, so each test function starts with no boxes recorded.
    std::unique_ptr<StrayBoxes> stray_;
};

void TestPatientFile::init() {
    // Every code expected below without its own date, such as "1/2017", follows from this year.
    Clock::set(QDateTime(QDate(2017, 6, 15), QTime(9, 30)));
    stray_ = std::make_unique<StrayBoxes>();
    desk_.setUp();
}

void TestPatientFile::cleanup() {
    // The list is copied before teardown and checked last, because a failing QVERIFY returns at
    // once and would otherwise skip tearDown and the clock reset.
    const QStringList stray = stray_->seen_;
    desk_.tearDown();
    stray_.reset();
    Clock::reset();
    QVERIFY2(stray.isEmpty(), qPrintable(stray.join('\n')));
}

// Rows go in list order, which codeRule uses as registration order; sex and birth date are the
// same for every patient.
void TestPatientFile::addPatients(const QList<Patient>& list) {
    for (const Patient& patient : list)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                   "DATE_NAISSANCE) VALUES (:c, :n, :p, 'MASCULIN', '1980-05-04')",
                   {"c", patient.code}, {"n", patient.nom}, {"p", patient.prenom});
}

void TestPatientFile::logIn() {
    desk_.logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    // Wider than the test screen, so that no tool bar puts a button out of sight.
    desk_.window()->setWindowState(Qt::WindowNoState);
    desk_.window()->resize(1600, 1000);
    // Logging in must land on the patient file page, where every test starts.
    QCOMPARE(desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")->currentIndex(),
             int(Tfm_Main::PagePatient));
}

// As a pick in the calendar does it: the date editor takes no typed digits while empty.
void TestPatientFile::pickBirthDate(const QDate& date) {
    auto* birth = desk_.widget<QDateEdit>("cxDBDateEdit_DATE_NAI");
    // setDate on a calendar editor matches what a pick in its calendar does.
    QVERIFY(birth->calendarPopup());
    birth->setDate(date);
}

// The column name is spliced into the SQL and the code bound; on failure a warning is logged and
// an invalid value returned, which toString turns into an empty string.
QVariant TestPatientFile::stored(const QString& code, const QString& column) {
    QVariant value;
    QString error;
    if (!db::scalar(desk_.sql(), "SELECT " + column + " FROM TB_PATIENT WHERE CODE_PATIENT = :c",
                    {{"c", code}}, &value, &error))
        qWarning() << error;
    return value;
}

int TestPatientFile::storedCount() {
    QVariant value;
    // Errors are not checked: a failed count reads as 0.
    db::scalar(desk_.sql(), "SELECT COUNT(*) FROM TB_PATIENT", {}, &value);
    return value.toInt();
}

// --- the code of a new patient ---------------------------------------------------------

void TestPatientFile::codeRule_data() {
    QTest::addColumn<QStringList>("existing"); // in registration order
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("code");  // proposed for the new file
    QTest::addColumn<QString>("error"); // or the conversion error shown instead

    const QDate in2017(2017, 6, 15);
    // An empty table starts at 1 in the current year.
    QTest::newRow("empty table") << QStringList{} << in2017 << "1/2017"
                                 << "";
    QTest::newRow("same year") << QStringList{"41/2017"} << in2017 << "42/2017"
                               << "";
    QTest::newRow("new year") << QStringList{"41/2017"} << QDate(2018, 1, 2) << "1/2018"
                              << "";
    // The rule follows the last patient registered: as text "9/2017" sorts after "10/2017", yet
    // the code after "10/2017" is "11/2017".
    QTest::newRow("last registered, not highest text")
        << QStringList{"9/2017", "10/2017"} << in2017 << "11/2017"
        << "";
    // The last code's year, 2017, is not today's year, 2016, so numbering restarts at 1 in 2016
    // even though that year already has "3/2016".
    QTest::newRow("year before the last")
        << QStringList{"3/2016", "1/2017"} << QDate(2016, 12, 31) << "1/2016"
        << "";
    // "17" is compared as a number with 2017 and differs, so numbering restarts.
    QTest::newRow("two-digit year is another year") << QStringList{"7/17"} << in2017 << "1/2017"
                                                    << "";
    // 9999 + 1 gives "10000/2017", ten characters, cut to the nine "10000/201".
    QTest::newRow("cut to nine characters") << QStringList{"9999/2017"} << in2017 << "10000/201"
                                            << "";
    // The year part is converted first, and its failure is shown instead of a code.
    QTest::newRow("year not a number") << QStringList{"7/20I7"} << in2017 << ""
                                       << "'20I7' n'est pas une valeur entière correcte.";
    QTest::newRow("number not a number") << QStringList{"X12/2017"} << in2017 << ""
                                         << "'X12' n'est pas une valeur entière correcte.";
    // The number part is only converted when the year matches; here 2016 differs, so "X12" is
    // never read and numbering restarts.
    QTest::newRow("number not read for another year")
        << QStringList{"X12/2016"} << in2017 << "1/2017"
        << "";
    // "2017A" gives the year "2017", which matches today, and an empty number part that fails
    // conversion, hence the quoted ''.
    QTest::newRow("no slash: the first four characters are the year")
        << QStringList{"2017A"} << in2017 << ""
        << "'' n'est pas une valeur entière correcte.";
    // "ABCD" is taken as the year and fails first.
    QTest::newRow("no slash, not a year") << QStringList{"ABCDE"} << in2017 << ""
                                          << "'ABCD' n'est pas une valeur entière correcte.";
}

void TestPatientFile::codeRule() {
    QFETCH(QStringList, existing);
    QFETCH(QDate, today);
    QFETCH(QString, code);
    QFETCH(QString, error);

    // Each row sets its own date over the one from init.
    Clock::set(QDateTime(today, QTime(10, 0)));
    QList<Patient> list;
    for (const QString& existingCode : existing)
        list << Patient{existingCode, "NOM" + QString::number(list.size()), "PRENOM"};
    addPatients(list);
    logIn();

    ModalAnswerer answers;
    // An answer is queued only when a box is expected; an unexpected box is left for StrayBoxes to
    // report.
    if (!error.isEmpty())
        answers.answer("OK");
    desk_.click("btnAdd_Patient");
    auto* area = desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient");
    if (!error.isEmpty()) {
        QCOMPARE(answers.seen(), QStringList{ui::applicationTitle() + '|' + error});
        // On a refused code nothing is inserted: the set stays browsing with the same rows.
        QCOMPARE(patients()->state(), db::DataSetState::Browse);
        QCOMPARE(patients()->recordCount(), existing.size());
        // Nothing to edit: typing must not reach the last patient's file.
        QVERIFY(!area->isEnabled());
        QVERIFY(!desk_.widget<QWidget>("RzPanel_Antecedents")->isEnabled());
        return;
    }
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    auto* codeField = desk_.widget<QLineEdit>("cxdbtxtdt_CODE");
    QCOMPARE(codeField->text(), code);
    QVERIFY(area->isEnabled());
    QVERIFY(desk_.widget<QWidget>("RzPanel_Antecedents")->isEnabled());
    // A new file puts the focus on the social security number first.
    QCOMPARE(QApplication::focusWidget(), desk_.widget<QWidget>("cxdbtxtdt_SEC_SOCIAL"));
    // While a file is being added, the other two file buttons are off.
    QVERIFY(!desk_.widget<QToolButton>("btnDel_Patient")->isEnabled());
    QVERIFY(!desk_.widget<QToolButton>("btnUpdate_Patient")->isEnabled());
    // The code is the program's: typing into it changes nothing.
    QVERIFY(codeField->isReadOnly());
    QTest::keyClicks(codeField, "99");
    QCOMPARE(patients()->value("CODE_PATIENT").toString(), code);
}

void TestPatientFile::addDropsTheSearchAndCancelLeavesNoTrace() {
    addPatients(
        {{"1/2017", "DUPONT", "JEAN"}, {"2/2017", "MARTIN", "LUC"}, {"3/2017", "DURAND", "ANNE"}});
    logIn();
    desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")
        ->setCurrentIndex(Tfm_Main::PageListePatient);
    // Typing in the search field narrows the list to the one patient whose name starts with "MAR".
    QTest::keyClicks(desk_.widget<QLineEdit>("RzEdit_Search"), "MAR");
    QCOMPARE(patients()->recordCount(), 1);

    desk_.click("btnAdd_Patient");
    // Adding brings back all three rows, so the code follows the last patient, "3/2017", and not
    // the filtered one.
    QCOMPARE(patients()->recordCount(), 3);
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_CODE")->text(), QString("4/2017"));
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_NOM"), "leroy");

    // Cancel stores nothing and locks both areas again.
    desk_.click("btnRzButton_Annuler");
    QCOMPARE(patients()->state(), db::DataSetState::Browse);
    QCOMPARE(patients()->recordCount(), 3);
    QCOMPARE(storedCount(), 3);
    QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    QVERIFY(!desk_.widget<QWidget>("RzPanel_Antecedents")->isEnabled());

    desk_.click("btnAdd_Patient");
    // The cancelled insert left no trace: the same code is offered again and the name is empty.
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_CODE")->text(), QString("4/2017"));
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_NOM")->text(), QString());
}

// Types text as keys, accents included (QTest::keyClicks takes ASCII only).
static void typeText(QWidget* widget, const QString& text) {
    // The key code is the character in upper case, the way Qt numbers letter keys, while the
    // event's text keeps the character as typed, so 'é' arrives as "é".
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c),
                            Qt::NoModifier);
}

void TestPatientFile::newFileByKeyboard() {
    logIn();
    // focusWidget() only reports a widget of the active window, and typeHere relies on it.
    QApplication::setActiveWindow(desk_.window());
    desk_.click("btnAdd_Patient");
    // Focus moves from field to field with Tab, as the user would do it.
    const auto typeHere = [](const QString& text) {
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        // An editable combo box takes the keys in its line edit.
        if (auto* combo = qobject_cast<QComboBox*>(field))
            field = combo->lineEdit();
        typeText(field, text);
    };
    QCOMPARE(QApplication::focusWidget()->objectName(), QString("cxdbtxtdt_SEC_SOCIAL"));
    typeHere("180017512345");
    // Each field is focused before typing, so typeHere writes where focus is.
    desk_.widget<QWidget>("cxdbtxtdt_SEXE")->setFocus();
    typeHere("m"); // completes MASCULIN
    desk_.widget<QWidget>("cxDBComboBox1")->setFocus();
    typeHere("mme");
    desk_.widget<QWidget>("cxdbtxtdt_NOM")->setFocus();
    typeHere("d'été");
    desk_.widget<QWidget>("cxdbtxtdt_PRENOM")->setFocus();
    typeHere("élodie");
    desk_.widget<QWidget>("cxDBTextEdit5")->setFocus();
    typeHere("infirmière");
    pickBirthDate(QDate(1980, 5, 4));
    desk_.widget<QWidget>("cxdbtxtdt2")->setFocus();
    typeHere("o"); // completes OUI
    desk_.widget<QWidget>("cxDBTextEdit1")->setFocus();
    typeHere("n"); // completes NON
    desk_.widget<QWidget>("cxDBTextEdit3")->setFocus();
    typeHere("pollen");
    auto* history = desk_.widget<QPlainTextEdit>("cxDBMemo_Medicaux");
    history->setFocus();
    typeHere("Asthme");

    // Stored values come back in upper case, accents kept, except the medical history, which keeps
    // "Asthme" as typed.
    desk_.click("btnRzButton_Valider");
    QCOMPARE(patients()->state(), db::DataSetState::Browse);
    QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    const QString code = "1/2017";
    QCOMPARE(stored(code, "NUM_SECURITE_SOCIAL").toString(), QString("180017512345"));
    QCOMPARE(stored(code, "SEXE").toString(), QString("MASCULIN"));
    QCOMPARE(stored(code, "CIVILITE").toString(), QString("MME"));
    QCOMPARE(stored(code, "NOM_PATIENT").toString(), QString("D'ÉTÉ"));
    QCOMPARE(stored(code, "PRENOM_PATIENT").toString(), QString("ÉLODIE"));
    QCOMPARE(stored(code, "PROFESSION").toString(), QString("INFIRMIÈRE"));
    QCOMPARE(stored(code, "DATE_NAISSANCE").toDate(), QDate(1980, 5, 4));
    QCOMPARE(stored(code, "PORTABLE").toString(), QString("OUI"));
    QCOMPARE(stored(code, "FUMEUR").toString(), QString("NON"));
    QCOMPARE(stored(code, "ALLERGIE").toString(), QString("POLLEN"));
    QCOMPARE(stored(code, "ANTECEDENT_MEDICAUX").toString(), QString("Asthme"));
    // What the database supplies is read back and shown.
    QVERIFY(!patients()->value("CODE_PATIENT_INT").isNull());
    // The age shown is the one the database computed and stored.
    QCOMPARE(desk_.widget<QSpinBox>("cxDBSpinEdit_AGE")->value(), stored(code, "AGE").toInt());
    QVERIFY(desk_.widget<QSpinBox>("cxDBSpinEdit_AGE")->value() > 0);
    // With one patient the status pane uses the singular.
    QCOMPARE(desk_.widget<QLabel>("rzstspnSynch_enr")->text(), QString("1 patient inscrit"));
}

void TestPatientFile::missingFirstNameIsRefusedAndKept() {
    logIn();
    desk_.click("btnAdd_Patient");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_SEXE"), "FEMININ");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_NOM"), "martin");
    pickBirthDate(QDate(1990, 2, 1));

    ModalAnswerer answers;
    answers.answer("OK");
    desk_.click("btnRzButton_Valider");
    // The refusal names the missing column as "PRENOM_PATIENT".
    QCOMPARE(answers.seen(), QStringList{ui::applicationTitle() +
                                         "|Le champ 'PRENOM_PATIENT' doit avoir une valeur."});
    // The refused file stays open for insertion, with what was typed kept in upper case.
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    QVERIFY(desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_NOM")->text(), QString("MARTIN"));
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_SEXE")->text(), QString("FEMININ"));
    QCOMPARE(storedCount(), 0);

    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_PRENOM"), "lea");
    desk_.click("btnRzButton_Valider");
    // Once the first name is given the same file stores, under the code it was given, "1/2017".
    QCOMPARE(storedCount(), 1);
    QCOMPARE(stored("1/2017", "PRENOM_PATIENT").toString(), QString("LEA"));
    QCOMPARE(stored("1/2017", "DATE_NAISSANCE").toDate(), QDate(1990, 2, 1));
}

// Whatever the database refuses must stay correctable: a history too long for its column is
// in the history panel, which therefore comes back with the identity area.
void TestPatientFile::refusedHistoryCanBeCorrected() {
    addPatients({{"1/2017", "DUPONT", "JEAN"}});
    logIn();
    desk_.click("btnDel_Patient"); // carries "&Modifier"
    auto* history = desk_.widget<QPlainTextEdit>("cxDBMemo_Chirurgicaux");
    // Over the column's width: refused, the field named as the practice knows it.
    QTest::keyClicks(history, "x");
    // The 90 characters are set on the data set directly; the message below expects the limit 85
    // and the count 90.
    QVERIFY(patients()->setValue("ANTECEDENT_CHIRURGICAUX", QString(90, 'x')));

    ModalAnswerer answers;
    answers.answer("OK");
    desk_.click("btnRzButton_Valider");
    QCOMPARE(answers.seen().size(), 1);
    QCOMPARE(answers.seen().value(0),
             QString("Vireon|Le champ « Antécédents chirurgicaux » ne peut pas dépasser 85 "
                     "caractères : le texte en compte 90, à raccourcir."));
    // The record stays in Edit with both areas enabled, so the too-long text can still be reached
    // and shortened.
    QCOMPARE(patients()->state(), db::DataSetState::Edit);
    QVERIFY(desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    QVERIFY(desk_.widget<QWidget>("RzPanel_Antecedents")->isEnabled());

    // Replacing the whole text with a short one lets the same file store.
    history->selectAll();
    QTest::keyClicks(history, "APPENDICECTOMIE");
    desk_.click("btnRzButton_Valider");
    QCOMPARE(patients()->state(), db::DataSetState::Browse);
    QCOMPARE(stored("1/2017", "ANTECEDENT_CHIRURGICAUX").toString(), QString("APPENDICECTOMIE"));
}

void TestPatientFile::changeStoresAndReReads() {
    addPatients({{"1/2017", "DUPONT", "JEAN"}, {"2/2017", "MARTIN", "LUC"}});
    logIn();
    // The current record becomes the second patient, MARTIN.
    QVERIFY(patients()->last());
    auto* name = desk_.widget<QLineEdit>("cxdbtxtdt_NOM");
    // "Cancel" gives a changed file back its stored values.
    desk_.click("Update_Patient");
    QTest::keyClicks(name, "X");
    QCOMPARE(name->text(), QString("MARTINX"));
    desk_.click("btnRzButton_Annuler");
    // Cancel gives back the stored name and locks the area again.
    QCOMPARE(name->text(), QString("MARTIN"));
    QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());

    desk_.click("Update_Patient");
    // A change puts the focus on the name.
    QCOMPARE(QApplication::focusWidget(), desk_.widget<QWidget>("cxdbtxtdt_NOM"));
    name->selectAll();
    QTest::keyClicks(name, "martineau");
    // Another workstation changes the birth date meanwhile; ours does not touch it.
    VERIFY_SQL(desk_.sql(),
               "UPDATE TB_PATIENT SET DATE_NAISSANCE = '1950-01-01' WHERE CODE_PATIENT = '1/2017'");
    desk_.click("btnRzButton_Valider");
    // Only the name typed is stored, and the changed record stays current.
    QCOMPARE(stored("2/2017", "NOM_PATIENT").toString(), QString("MARTINEAU"));
    QCOMPARE(patients()->value("CODE_PATIENT").toString(), QString("2/2017"));
    QVERIFY(patients()->first());
    // The first patient's birth date, changed from outside, shows once moved to, so the set was
    // read again after the store.
    QCOMPARE(desk_.widget<QDateEdit>("cxDBDateEdit_DATE_NAI")->date(), QDate(1950, 1, 1));
}

// --- deleting --------------------------------------------------------------------------

void TestPatientFile::deletion_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("consulted"); // the patient has a consultation
    QTest::addColumn<bool>("deleted");

    QTest::newRow("confirmed") << "Oui" << false << true;
    QTest::newRow("cancelled") << "Annuler" << false << false;
    // A consultation points at the patient, so the database refuses the delete even after it is
    // confirmed.
    QTest::newRow("refused by the database") << "Oui" << true << false;
}

void TestPatientFile::deletion() {
    QFETCH(QString, answer);
    QFETCH(bool, consulted);
    QFETCH(bool, deleted);

    addPatients({{"1/2017", "DUPONT", "JEAN"}, {"2/2017", "MARTIN", "LUC"}});
    // Only this row gives patient 2/2017 a consultation.
    if (consulted)
        VERIFY_SQL(desk_.sql(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                                "MOTIFS_CONSULTATION) VALUES (1, '2/2017', 'FIEVRE')");
    logIn();
    desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")
        ->setCurrentIndex(Tfm_Main::PageListePatient);
    // The patient to delete is made current before the command.
    QVERIFY(patients()->locate("CODE_PATIENT", "2/2017"));

    ModalAnswerer answers;
    answers.answer(answer);
    // The refusal's box comes after the confirmation, so its OK is queued second.
    if (consulted)
        answers.answer("OK");
    desk_.click("btnUpdate_Patient"); // carries "&Supprimer"
    // Waits until both queued answers have been used, in case a box opens after the click returns.
    QTRY_COMPARE(answers.pending(), 0);
    // The confirmation names the current patient by surname and first name.
    QCOMPARE(answers.seen().value(0),
             QString("Confirmer|Voulez-vous supprimer la fiche du patient MARTIN LUC ?"));
    if (consulted) {
        // The refusal box's title and text are read on either side of '|'.
        QCOMPARE(answers.seen().value(1).section('|', 0, 0), ui::applicationTitle());
        QCOMPARE(answers.seen().value(1).section('|', 1),
                 QString("Ce patient a des consultations : sa fiche ne peut pas être supprimée."));
    }
    // Whatever the outcome, the page comes back to the patient file.
    QCOMPARE(desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient")->currentIndex(),
             int(Tfm_Main::PagePatient));
    QCOMPARE(storedCount(), deleted ? 1 : 2);
    QCOMPARE(patients()->recordCount(), deleted ? 1 : 2);
    // The other patient is never touched.
    QCOMPARE(stored("1/2017", "NOM_PATIENT").toString(), QString("DUPONT"));
    // When nothing is deleted, the patient asked about stays current.
    if (!deleted)
        QCOMPARE(patients()->value("CODE_PATIENT").toString(), QString("2/2017"));
}

// --- the commands follow the shared patient table ---------------------------------------

void TestPatientFile::commandsFollowThePatientTable_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("pane");
    // Zero and one take the singular, two and more the plural.
    QTest::newRow("none") << 0 << "0 patient inscrit";
    QTest::newRow("one") << 1 << "1 patient inscrit";
    QTest::newRow("two") << 2 << "2 patients inscrits";
}

void TestPatientFile::commandsFollowThePatientTable() {
    QFETCH(int, count);
    QFETCH(QString, pane);

    QList<Patient> list;
    for (int i = 1; i <= count; ++i)
        list << Patient{QString("%1/2017").arg(i), "NOM", "PRENOM"};
    addPatients(list);
    logIn();
    // A name is looked up as an action first, then as a widget.
    const auto enabled = [this](const char* name) {
        if (QAction* action = desk_.window()->action(name))
            return action->isEnabled();
        return desk_.widget<QWidget>(name)->isEnabled();
    };
    auto* paneLabel = desk_.widget<QLabel>("rzstspnSynch_enr");
    auto* navigator = desk_.widget<ui::Navigator>("cxDBNavigator_Patient");
    const auto browsing = [&] {
        QCOMPARE(paneLabel->text(), pane);
        QVERIFY(navigator->isInfoPanelVisible());
        // "&Ajouter" went to the last patient to take its code.
        QCOMPARE(navigator->infoText(), QString("%1 sur %1").arg(count));
        // Adding stays possible even on an empty table, where the file commands are off.
        QVERIFY(enabled("Add_Patient"));
        QCOMPARE(enabled("Update_Patient"), count > 0);
        QCOMPARE(enabled("Del_Patient"), count > 0);
        QCOMPARE(enabled("btnDel_Patient"), count > 0);
        QCOMPARE(enabled("btnUpdate_Patient"), count > 0);
        QCOMPARE(enabled("RzPanel_Droit_Patient"), count > 0);
        QVERIFY(!enabled("btnRzButton_Valider"));
        QVERIFY(!enabled("btnRzButton_Annuler"));
    };
    // While a file is open, only storing and cancelling are offered.
    const auto editing = [&] {
        QVERIFY(!enabled("Add_Patient"));
        QVERIFY(!enabled("Update_Patient"));
        QVERIFY(!enabled("Del_Patient"));
        QVERIFY(!enabled("btnAdd_Patient"));
        QVERIFY(enabled("btnRzButton_Valider"));
        QVERIFY(enabled("btnRzButton_Annuler"));
    };
    // Activation's page rules enable the commands last; the hook decides from the first change.
    if (count == 0) {
        // Enabled by those rules on an empty table, they must not start a file without a code.
        desk_.click("Update_Patient");
        desk_.click("Del_Patient");
        // Neither command may leave the browse state or unlock the file on an empty table.
        QCOMPARE(patients()->state(), db::DataSetState::Browse);
        QVERIFY(!desk_.widget<QWidget>("dxLayoutControl_Fiche_Patient")->isEnabled());
    }
    // Each command that opens a file is followed by a cancel, and the commands must come back as
    // before.
    desk_.click("btnAdd_Patient");
    editing();
    desk_.click("btnRzButton_Annuler");
    browsing();
    if (count > 0) {
        desk_.click("btnDel_Patient");
        editing();
        desk_.click("btnRzButton_Annuler");
        browsing();
    }
}

// --- two workstations ------------------------------------------------------------------

// Both compute the same code from the same last patient; the one that stores second is
// refused by the key, abandons, and the next "&Ajouter" follows the other's patient.
void TestPatientFile::concurrentAdd() {
    // Sets the fixture up again on a server database, so that a second connection can be opened.
    desk_.setUp(TestDatabase::Server);
    addPatients({{"1/2017", "DUPONT", "JEAN"}});
    logIn();
    desk_.click("btnAdd_Patient");
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_CODE")->text(), QString("2/2017"));
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_SEXE"), "MASCULIN");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_NOM"), "MARTIN");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_PRENOM"), "LUC");
    pickBirthDate(QDate(1990, 2, 1));

    // The other workstation, on its own connection through the server, does the same steps.
    std::unique_ptr<db::Connection> other = desk_.database().connect("workstation2");
    QVERIFY(other->isOpen());
    db::DataSet theirs(other.get());
    theirs.setTableName("TB_PATIENT");
    // Ordered by CODE_PATIENT_INT, so last() reaches the patient registered last, as the page does
    // before computing a code.
    theirs.setOrderBy("CODE_PATIENT_INT");
    theirs.setSql("Select * from tb_patient");
    QVERIFY2(theirs.open(), qPrintable(theirs.lastError()));
    QVERIFY(theirs.last());
    QString code;
    QString error;
    // The same rule as the page, from the same last code, gives the same "2/2017".
    QVERIFY(
        PatientFilePage::nextCode(theirs.value("CODE_PATIENT").toString(), 2017, &code, &error));
    QCOMPARE(code, QString("2/2017"));
    QVERIFY(theirs.append());
    const QVariantMap values{{"CODE_PATIENT", code},
                             {"NOM_PATIENT", "BENALI"},
                             {"PRENOM_PATIENT", "SAMIR"},
                             {"SEXE", "MASCULIN"},
                             {"DATE_NAISSANCE", QDate(1975, 3, 3)}};
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QVERIFY(theirs.setValue(it.key(), it.value()));
    // The other workstation stores first, so its patient holds the code.
    QVERIFY2(theirs.post(), qPrintable(theirs.lastError()));

    ModalAnswerer answers;
    answers.answer("OK");
    desk_.click("btnRzButton_Valider");
    QCOMPARE(answers.seen().size(), 1);
    // The duplicate code is reported in words, naming the likely cause.
    QCOMPARE(answers.seen().value(0),
             QString("Vireon|Un autre patient porte déjà ce code : il a sans doute été enregistré "
                     "entre-temps sur un autre poste."));
    // The refused file stays open with what was typed.
    QCOMPARE(patients()->state(), db::DataSetState::Insert);
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_NOM")->text(), QString("MARTIN"));

    desk_.click("btnRzButton_Annuler");
    desk_.click("btnAdd_Patient");
    // After cancelling, the next code follows the other workstation's patient, "2/2017", and
    // becomes "3/2017".
    QCOMPARE(desk_.widget<QLineEdit>("cxdbtxtdt_CODE")->text(), QString("3/2017"));
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_SEXE"), "MASCULIN");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_NOM"), "MARTIN");
    QTest::keyClicks(desk_.widget<QLineEdit>("cxdbtxtdt_PRENOM"), "LUC");
    pickBirthDate(QDate(1990, 2, 1));
    desk_.click("btnRzButton_Valider");
    QCOMPARE(stored("3/2017", "NOM_PATIENT").toString(), QString("MARTIN"));
    QCOMPARE(stored("2/2017", "NOM_PATIENT").toString(), QString("BENALI"));
}

void TestPatientFile::concurrentChangeOffersReread_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown"); // the name field afterwards
    QTest::addColumn<bool>("editing");
    // "Oui" reads the stored record again, showing the other's name and ending the change; "Non"
    // keeps what was typed and stays editing.
    QTest::newRow("re-read") << "Oui"
                             << "MARTINEZ" << false;
    QTest::newRow("keep what was typed") << "Non"
                                         << "MARTINEAU" << true;
}

// The other workstation stored a new name after this one opened the file for a change.
void TestPatientFile::concurrentChangeOffersReread() {
    QFETCH(QString, answer);
    QFETCH(QString, shown);
    QFETCH(bool, editing);
    desk_.setUp(TestDatabase::Server);
    addPatients({{"1/2017", "MARTIN", "LUC"}});
    logIn();
    desk_.click("Update_Patient");
    auto* name = desk_.widget<QLineEdit>("cxdbtxtdt_NOM");
    name->selectAll();
    QTest::keyClicks(name, "MARTINEAU");
    std::unique_ptr<db::Connection> other = desk_.database().connect("workstation2");
    VERIFY_SQL(other->handle(),
               "UPDATE TB_PATIENT SET NOM_PATIENT = 'MARTINEZ' WHERE CODE_PATIENT = '1/2017'");

    ModalAnswerer answers;
    answers.answer(answer);
    desk_.click("btnRzButton_Valider");
    QCOMPARE(answers.seen().size(), 1);
    // Only this part of the message is fixed, so it is checked by containment.
    QVERIFY2(answers.seen().value(0).contains(
                 "L'enregistrement a été modifié ou supprimé par un autre poste.\n\nRelire"),
             qPrintable(answers.seen().value(0)));
    QCOMPARE(name->text(), shown);
    QCOMPARE(patients()->isEditing(), editing);
    QCOMPARE(desk_.widget<QWidget>("btnRzButton_Valider")->isEnabled(), editing);
    // In both cases our typed name was not stored: the other workstation's name remains.
    QCOMPARE(stored("1/2017", "NOM_PATIENT").toString(), QString("MARTINEZ"));
}

VIREON_TEST_MAIN(TestPatientFile)
#include "tst_patientfile.moc"
