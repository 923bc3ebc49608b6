/*
 * Drives the consultation window (Tfm_Auscultation) end to end against a test database, with the
 * clock fixed at kToday and kNow so that stored dates and times can be compared literally. init
 * builds the database with a doctor, two patients and three medicines; each test then writes rows
 * by SQL, selects a patient on the module's patient table, opens the window and acts on it through
 * named widgets, actions and navigators. Modal boxes and dialogs are handled by a ModalAnswerer,
 * whose queued answers and act callbacks must be set before the command that opens them. Results
 * are checked both on screen and by counting rows in SQL. Tests needing a second workstation
 * rebuild the fixture on the server engine and write through another connection.
 */
#include "fixture/FrontDesk.h"
#include "fixture/Mnemonics.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "clinical/Tfm_Analyses.h"
#include "clinical/Tfm_Auscultation.h"
#include "clinical/Tfm_Ordonnance.h"
#include "clinical/Tfm_RendezVous.h"
#include "common/Clock.h"
#include "common/Text.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "ui/CompletionList.h"
#include "ui/DataGrid.h"
#include "ui/DbMemo.h"
#include "ui/Navigator.h"
#include "ui/TextLimit.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Every expected date derives from this day: 14 days later is 24/03/2026, two days earlier is
// 2026-03-08, and the plausible range ends a year later on 10/03/2027.
const QDate kToday(2026, 3, 10);
// Insert copies this time into HEURE_VISITE, which the tests compare as '09:30:15'.
const QTime kNow(9, 30, 15);

using Nav = ui::Navigator;

} // namespace

// Each slot gets a fresh database from init and loses it in cleanup; the private helpers share
// desk_ and window_.
class TestAuscultation : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void patientWithoutConsultations();
    void insertDatesTheConsultationAndRequiresReasons();
    void typingBeginsADatedConsultation();
    void storingMarksTheWaitingEntryExamined_data();
    void storingMarksTheWaitingEntryExamined();
    void prescriptionCommandsFollowWhatWasPrescribed();
    void deletingAPrescriptionRereadsWhateverTheAnswer_data();
    void deletingAPrescriptionRereadsWhateverTheAnswer();
    void commandsStoreANewConsultationFirst();
    void closingAskedBeforeAConsultationIsDropped_data();
    void closingAskedBeforeAConsultationIsDropped();
    void noTwoVisibleControlsShareAMnemonic();
    void lexiconOffersItsEntries();
    void prescriptionLeftEmptyIsNotKept_data();
    void prescriptionLeftEmptyIsNotKept();
    void prescriptionOfTwoLines();
    void catalogueTripKeepsOnePrescription();
    void catalogueReadAheadFollowsLaterChanges();
    void prescriptionChangedAndEmptied();
    void incompleteLineStaysToBeCompleted();
    void appointmentMenuFollowsTheAppointment();
    void appointmentDate_data();
    void appointmentDate();
    void changingAnAppointmentRewritesItsRow();
    void appointmentNoteTooLongStaysToBeShortened_data();
    void appointmentNoteTooLongStaysToBeShortened();
    void longTextsAreKeptWhole_data();
    void longTextsAreKeptWhole();
    void analysesAreStoredByTheNavigatorOnly();
    void nextPatientAndWaitingCountFromAnotherWorkstation();
    void consultationEventRereadsAnOpenWindowOnly();
    void doctorsDay();
    void doctorsKeysAndLatestConsultation();
    void implausibleDateRefused();
    void substanceOffersItsMedicines();
    void allergicMedicineAsksFirst_data();
    void allergicMedicineAsksFirst();

private:
    void setUp(TestDatabase::Engine engine);
    void addPatient(const QString& code, const QString& nom, const QString& prenom);
    void addConsultation(int code, const QString& patient, const QDate& day,
                         const QString& motifs = "CONTROLE");
    void addPrescription(int code, int consultation);
    void selectPatient(const QString& code);
    // beforeShow may replace the window's openers before it activates.
    void openWindow(const std::function<void()>& beforeShow = {});
    // Returns the current text of a named status pane of the window.
    QString pane(const char* name) { return widget<QLabel>(name)->text(); }
    template <typename T> T* widget(const char* name) { return findWidget<T>(window_.get(), name); }
    QAction* command(const char* name) { return widget<QAction>(name); }
    Nav* consultationNavigator() { return widget<Nav>("DBNavigator_Auscultation"); }
    // Reads the first column of a single-row query as an int, in practice a COUNT(*).
    int rows(const QString& sql) { return sqlValue(desk_.sql(), sql).toInt(); }
    // Opens the prescription editor with a command of the consultation window; `work` runs
    // in it while it is open.
    void prescribe(const char* command, std::function<void(QWidget*)> work);
    void typeLine(QWidget* editor, const QString& medicine, const QString& dosage);
    void bookAppointment(bool change, std::function<void(QWidget*)> fill,
                         QStringList* seen = nullptr);

    // Owns the database, the data module and the main window that the consultation window is built
    // on.
    FrontDeskFixture desk_;
    // Destroyed before desk_ is torn down or rebuilt, since the window works on desk_'s module.
    std::unique_ptr<Tfm_Auscultation> window_;
};

void TestAuscultation::init() {
    Clock::set(QDateTime(kToday, kNow));
    setUp(TestDatabase::Embedded);
}

void TestAuscultation::setUp(TestDatabase::Engine engine) {
    // setUp runs again from the server tests after init already ran, so any window built on the
    // old fixture is dropped before desk_ is rebuilt.
    window_.reset();
    desk_.setUp(engine);
    desk_.addUser("DOCTEUR", "pw", "MEDECIN");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES (1, 'HADDAD', 'KARIM', 'GENERALISTE')");
    addPatient("1/2026", "DUPONT", "JEAN");
    addPatient("2/2026", "MARTIN", "PAUL");
    // The consultations written by hand below take small keys; the window's take the next.
    VERIFY_SQL(desk_.sql(), "ALTER SEQUENCE GEN_TB_CONSULTATION_ID RESTART WITH 100");
    VERIFY_SQL(desk_.sql(), "ALTER SEQUENCE GEN_TB_ORDONNANCE_ID RESTART WITH 100");
    VERIFY_SQL(desk_.sql(), "ALTER SEQUENCE GEN_TB_LISTE_MEDICAMENT_ID RESTART WITH 100");
    // The three catalogue names are the ones typeLine's prefixes pick: "DO", "AM" and "SP".
    for (const char* name : {"AMOXICILLINE 1G", "DOLIPRANE 1G", "SPASFON"})
        VERIFY_SQL(desk_.sql(), "INSERT INTO TB_DCI (NOM_COMMERCIAL) VALUES (:n)", {"n", name});
    // The practice's doctor.
    QVERIFY(desk_.module()->IBCTable_Medecin->open());
}

// The window goes first, then the fixture it depends on, then the fixed clock.
void TestAuscultation::cleanup() {
    window_.reset();
    desk_.tearDown();
    Clock::reset();
}

void TestAuscultation::addPatient(const QString& code, const QString& nom, const QString& prenom) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
               "DATE_NAISSANCE, ANTECEDENT_MEDICAUX) VALUES (:c, :n, :p, 'MASCULIN', "
               "'1980-01-01', 'ASTHME')",
               {"c", code}, {"n", nom}, {"p", prenom});
}

// Every consultation written this way belongs to doctor 1; motifs defaults to CONTROLE because the
// window refuses a consultation without reasons.
void TestAuscultation::addConsultation(int code, const QString& patient, const QDate& day,
                                       const QString& motifs) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, DATE_CONSULTATION, "
               "CODE_MEDECIN, MOTIFS_CONSULTATION) VALUES (:k, :c, :d, 1, :m)",
               {"k", code}, {"c", patient}, {"d", day}, {"m", motifs});
}

// The medicine line reuses the prescription's code as its own key, so each prescription added here
// has exactly one DOLIPRANE line.
void TestAuscultation::addPrescription(int code, int consultation) {
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_ORDONNANCE (CODE_ORDONNANCE, CODE_MEDECIN, DATE_ORDONNANCE, "
               "CODE_CONSULTATION) VALUES (:o, 1, :d, :k)",
               {"o", code}, {"d", kToday}, {"k", consultation});
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_LISTE_MEDICAMENT (CODE_LIGNE, CODE_ORDONNANCE, NOM_MEDICAMENT, "
               "POSOLOGIE) VALUES (:o, :o, 'DOLIPRANE 1G', '3 FOIS PAR JOUR')",
               {"o", code});
}

// The window takes the current row of this table as its patient when it is built, so this must run
// before openWindow.
void TestAuscultation::selectPatient(const QString& code) {
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    if (!patients->isActive())
        QVERIFY2(patients->open(), qPrintable(patients->lastError()));
    QVERIFY(patients->locate("CODE_PATIENT", code));
}

// beforeShow runs after construction but before show, the only point at which openers can be
// swapped before the window activates and reacts to keys.
void TestAuscultation::openWindow(const std::function<void()>& beforeShow) {
    window_ = std::make_unique<Tfm_Auscultation>(desk_.window(), desk_.module());
    if (beforeShow)
        beforeShow();
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
    QApplication::setActiveWindow(window_.get());
    // The next-patient pane is filled only after the window's first read, so waiting for its
    // caption ensures the window has settled before any check.
    QTRY_VERIFY(pane("RzStatusPane_Prochain_Patient").startsWith("Prochain patient"));
}

// A consultation exists for the other patient only, to show the window counts MARTIN's
// consultations alone and disables every consultation-dependent control.
void TestAuscultation::patientWithoutConsultations() {
    selectPatient("2/2026");
    addConsultation(1, "1/2026", kToday.addDays(-30));
    openWindow();
    QCOMPARE(pane("RzStatusPane_Consultation"), QString("0 consultation(s) pour MARTIN PAUL"));
    // The marker is empty: the caption alone.
    QCOMPARE(pane("RzStatusPane_Prochain_Patient"), QString("Prochain patient à examiner --> "));
    for (const char* name : {"cxButton_RDV", "cxButton_Analyses"})
        QVERIFY2(!widget<QToolButton>(name)->isEnabled(), name);
    QVERIFY(!widget<QPushButton>("btnReglement")->isEnabled());
    for (const char* name : {"Add_Ord", "Del_Ord", "Update_Ord", "Print_Ord"})
        QVERIFY2(!command(name)->isEnabled(), name);
    QVERIFY(widget<ui::DataGrid>("cxGrid_CONSULTATION")->isEmptyTextShown());
    QCOMPARE(widget<ui::DataGrid>("cxGrid_CONSULTATION")->emptyText(),
             QString("Aucun médicament n'est encore prescrit !"));

    // The patient navigator moves to the patient who has one, and the consultations follow.
    QVERIFY(widget<Nav>("DBNavigator2")->click(Nav::First));
    QCOMPARE(pane("RzStatusPane_Consultation"), QString("1 consultation(s) pour DUPONT JEAN"));
    QVERIFY(widget<QToolButton>("cxButton_RDV")->isEnabled());
    QVERIFY(command("Add_Ord")->isEnabled());
}

// Insert prefills the date, time and patient and puts focus in the reasons editor; posting without
// reasons is refused and leaves the record in Insert.
void TestAuscultation::insertDatesTheConsultationAndRequiresReasons() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-30));
    openWindow();
    Nav* navigator = consultationNavigator();
    QVERIFY(navigator->click(Nav::Insert));
    db::DataSet* consultations = window_->consultations();
    QCOMPARE(consultations->value("DATE_CONSULTATION").toDate(), kToday);
    QCOMPARE(consultations->value("HEURE_VISITE").toTime(), kNow);
    QCOMPARE(consultations->value("CODE_PATIENT").toString(), QString("1/2026"));
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>("DBSynEdit_Motifs"));

    // The required-field box is answered "OK"; its caption and text come back from seen() as
    // "caption|text".
    ModalAnswerer answers;
    answers.answer("OK");
    QVERIFY(!navigator->click(Nav::Post));
    QCOMPARE(answers.seen().value(0),
             QString("Vireon|Le champ 'MOTIFS_CONSULTATION' doit avoir une valeur."));
    QCOMPARE(consultations->state(), db::DataSetState::Insert);

    QTest::keyClicks(widget<QPlainTextEdit>("DBSynEdit_Motifs"), "TOUX SECHE");
    QVERIFY(navigator->click(Nav::Post));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_PATIENT = '1/2026' AND "
                  "MOTIFS_CONSULTATION = 'TOUX SECHE' AND CODE_MEDECIN = 1 AND "
                  "DATE_CONSULTATION = '2026-03-10' AND HEURE_VISITE = '09:30:15'"),
             1);
    // Read again, the latest is current.
    QCOMPARE(consultations->value("MOTIFS_CONSULTATION").toString(), QString("TOUX SECHE"));
    // The consultations are ordered oldest first, so the new one at kToday sits at index 1 after
    // the 30-day-old one and is made current after the re-read.
    QCOMPARE(consultations->currentIndex(), 1);
    QCOMPARE(pane("RzStatusPane_Consultation"), QString("2 consultation(s) pour DUPONT JEAN"));
}

// A patient seen for the first time: the doctor just types the reasons.
void TestAuscultation::typingBeginsADatedConsultation() {
    selectPatient("2/2026");
    openWindow();
    QCOMPARE(QApplication::focusWidget(), widget<QWidget>("DBSynEdit_Motifs"));
    QTest::keyClicks(QApplication::focusWidget(), "PREMIERE VISITE");
    db::DataSet* consultations = window_->consultations();
    QCOMPARE(consultations->state(), db::DataSetState::Insert);
    QCOMPARE(consultations->value("DATE_CONSULTATION").toDate(), kToday);
    QCOMPARE(consultations->value("HEURE_VISITE").toTime(), kNow);
    QVERIFY(consultationNavigator()->click(Nav::Post));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_PATIENT = '2/2026' AND "
                  "DATE_CONSULTATION = '2026-03-10' AND CODE_MEDECIN = 1"),
             1);
}

// EXAMEN holds -1 for a waiting entry and 1 for an examined one; the keys are 1, 2, … in list
// order.
void TestAuscultation::storingMarksTheWaitingEntryExamined_data() {
    QTest::addColumn<QStringList>("waiting"); // patient codes waiting today, in order
    QTest::addColumn<QList<int>>("examen");   // EXAMEN of each afterwards
    QTest::newRow("waiting") << QStringList{"2/2026", "1/2026"} << QList<int>{-1, 1};
    // When the same patient waits twice today, only the first entry is marked, so the second stays
    // -1.
    QTest::newRow("twice: the first entry") << QStringList{"1/2026", "1/2026"} << QList<int>{1, -1};
    QTest::newRow("not waiting") << QStringList{"2/2026"} << QList<int>{-1};
    QTest::newRow("nobody waiting") << QStringList{} << QList<int>{};
}

void TestAuscultation::storingMarksTheWaitingEntryExamined() {
    QFETCH(QStringList, waiting);
    QFETCH(QList<int>, examen);
    // Entry i gets key i + 1, which the checks below use to read EXAMEN in the same order.
    for (int i = 0; i < waiting.size(); ++i)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, "
                   "PRENOM_PATIENT, JOUR_VISITE, HEURE_VISITE, EXAMEN) "
                   "VALUES (:k, :c, 'X', 'Y', :d, '08:00', -1)",
                   {"k", i + 1}, {"c", waiting[i]}, {"d", kToday});
    selectPatient("1/2026");
    openWindow();
    QVERIFY(consultationNavigator()->click(Nav::Insert));
    QTest::keyClicks(widget<QPlainTextEdit>("DBSynEdit_Motifs"), "FIEVRE");
    QVERIFY(consultationNavigator()->click(Nav::Post));
    // The consultation is stored whether or not a waiting entry matched.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION"), 1);
    for (int i = 0; i < examen.size(); ++i)
        QCOMPARE(sqlValue(desk_.sql(), "SELECT EXAMEN FROM TB_SALLE_ATTENTE WHERE CODE = :k",
                          {{"k", i + 1}})
                     .toInt(),
                 examen[i]);
}

// Add_Ord is offered only while the current consultation has no prescription; Del_Ord, Update_Ord
// and Print_Ord only while it has one.
void TestAuscultation::prescriptionCommandsFollowWhatWasPrescribed() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QVERIFY(command("Add_Ord")->isEnabled());
    for (const char* name : {"Del_Ord", "Update_Ord", "Print_Ord"})
        QVERIFY2(!command(name)->isEnabled(), name);

    // The prescription is written behind the window's back, so Refresh is needed before the
    // commands and the grid can reflect it.
    addPrescription(7, 1);
    QVERIFY(consultationNavigator()->click(Nav::Refresh));
    QVERIFY(!command("Add_Ord")->isEnabled());
    for (const char* name : {"Del_Ord", "Update_Ord", "Print_Ord"})
        QVERIFY2(command(name)->isEnabled(), name);
    auto* grid = widget<ui::DataGrid>("cxGrid_CONSULTATION");
    QVERIFY(!grid->isEmptyTextShown());
    QCOMPARE(grid->dataSet()->value("NOM_MEDICAMENT").toString(), QString("DOLIPRANE 1G"));
}

// The prescription count expected after answering the confirmation: "OK" deletes it, "Annuler"
// keeps it.
void TestAuscultation::deletingAPrescriptionRereadsWhateverTheAnswer_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("prescriptions");
    QTest::newRow("OK") << "OK" << 0;
    QTest::newRow("Annuler") << "Annuler" << 1;
}

void TestAuscultation::deletingAPrescriptionRereadsWhateverTheAnswer() {
    QFETCH(QString, answer);
    QFETCH(int, prescriptions);
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    addPrescription(7, 1);
    openWindow();
    // Written meanwhile elsewhere: only a re-read shows it.
    addConsultation(2, "1/2026", kToday.addDays(-1));

    ModalAnswerer answers;
    answers.answer(answer);
    command("Del_Ord")->trigger();
    // The confirmation names the consultation's date in dd/MM/yyyy form.
    QCOMPARE(answers.seen().value(0),
             QString("Confirmer|Supprimer l'ordonnance de la consultation du 10/03/2026"));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ORDONNANCE"), prescriptions);
    // The medicine lines go with their prescription, so both tables hold the same count after
    // either answer.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT"), prescriptions);
    QCOMPARE(pane("RzStatusPane_Consultation"), QString("2 consultation(s) pour DUPONT JEAN"));
    QCOMPARE(command("Add_Ord")->isEnabled(), prescriptions == 0);
}

// A child row never goes to the database before its consultation.
void TestAuscultation::commandsStoreANewConsultationFirst() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-7));
    openWindow();
    int opened = 0;
    QVariant openedOn;
    Tfm_Auscultation::Openers openers = window_->openers();
    openers.analyses = [&](ConsultationContext* context) {
        ++opened;
        openedOn = context->consultations()->value("CODE_CONSULTATION");
    };
    window_->setOpeners(openers);

    QVERIFY(consultationNavigator()->click(Nav::Insert));
    ModalAnswerer answers;
    // Answers the required-field box; the opener must not run while the consultation cannot be
    // stored.
    answers.answer("OK");
    widget<QToolButton>("cxButton_Analyses")->click();
    QCOMPARE(answers.seen().value(0),
             QString("Vireon|Le champ 'MOTIFS_CONSULTATION' doit avoir une valeur."));
    QCOMPARE(opened, 0);

    QTest::keyClicks(widget<QPlainTextEdit>("DBSynEdit_Motifs"), "DOULEUR");
    widget<QToolButton>("cxButton_Analyses")->click();
    QCOMPARE(opened, 1);
    // A non-null key, found in the table, proves the consultation was written before the analyses
    // opener ran.
    QVERIFY(!openedOn.isNull());
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION WHERE CODE_CONSULTATION = " +
                  openedOn.toString()),
             1);
}

// stored is the number of consultations in the table after the window was asked to close.
void TestAuscultation::closingAskedBeforeAConsultationIsDropped_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("stored");
    QTest::newRow("Oui") << "Oui" << true << 1;
    // "Non" drops the typed consultation but still lets the window close.
    QTest::newRow("Non") << "Non" << true << 0;
    // "Annuler" keeps the window open with nothing stored.
    QTest::newRow("Annuler") << "Annuler" << false << 0;
}

void TestAuscultation::closingAskedBeforeAConsultationIsDropped() {
    QFETCH(QString, answer);
    QFETCH(bool, closed);
    QFETCH(int, stored);
    selectPatient("1/2026");
    openWindow();
    QVERIFY(consultationNavigator()->click(Nav::Insert));
    QTest::keyClicks(widget<QPlainTextEdit>("DBSynEdit_Motifs"), "VERTIGES");
    ModalAnswerer answers;
    answers.answer(answer);
    window_->close();
    QCOMPARE(answers.seen().value(0),
             QString("Confirmer|La consultation en cours n'est pas enregistrée. Voulez-vous "
                     "l'enregistrer ?"));
    QCOMPARE(window_->isVisible(), !closed);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION"), stored);
}

// Checks the consultation window, then the prescription editor opened from Add_Ord.
void TestAuscultation::noTwoVisibleControlsShareAMnemonic() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QCOMPARE(mnemonicClashes(window_.get()), QStringList());
    // Starts non-empty so the final comparison fails if the editor never opened and the callback
    // never ran.
    QStringList inEditor{"not opened"};
    prescribe("Add_Ord", [&](QWidget* editor) { inEditor = mnemonicClashes(editor); });
    QCOMPARE(inEditor, QStringList());
}

// The lexicons are read from the current directory when the window is built, so a temporary
// directory holding ExamenClinique.txt is made current for the duration of openWindow only.
void TestAuscultation::lexiconOffersItsEntries() {
    QTemporaryDir folder;
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    {
        QFile lexicon("ExamenClinique.txt");
        QVERIFY(lexicon.open(QIODevice::WriteOnly));
        lexicon.write("Tachycardie\nTension artérielle\nAuscultation pulmonaire normale\n");
    }
    // No installed lexicon stands in front of the current directory's.
    const QByteArray installed = qgetenv("XDG_DATA_DIRS");
    // share under the temporary folder does not exist, so no system data directory provides a
    // lexicon of its own.
    qputenv("XDG_DATA_DIRS", folder.filePath("share").toUtf8());
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QDir::setCurrent(before);
    // The directory and environment are restored right after the window is built, since the
    // lexicon has already been read by then.
    qputenv("XDG_DATA_DIRS", installed);

    const QStringList entries{"Tachycardie", "Tension artérielle",
                              "Auscultation pulmonaire normale"};
    const std::pair<const char*, const char*> editors[] = {
        {"DBSynEdit_Motifs", "Lexique Motifs consultation"},
        {"DBSynEdit2", "Lexique Examen clinique"},
        {"DBSynEdit3", "Lexique Examen Paraclinique"}};
    for (auto [name, title] : editors) {
        auto* editor = widget<QPlainTextEdit>(name);
        auto* list = editor->findChild<ui::CompletionList*>();
        QVERIFY(list);
        QCOMPARE(list->title(), QString(title));
        QCOMPARE(list->entries(), entries);
    }
    // The combo box carries the same three entries.
    QCOMPARE(widget<QComboBox>("RzComboBox1")->count(), 3);

    // Ctrl+Space on "t" offers both entries in T, whatever the case; Enter takes one, and
    // what was typed joins the consultation.
    auto* editor = widget<QPlainTextEdit>("DBSynEdit2");
    editor->setFocus();
    // Typing "(t" leaves "t" as the word before the caret; the bracket shows that the completion
    // replaces that word only.
    QTest::keyClicks(editor, "(t");
    QTest::keyClick(editor, Qt::Key_Space, Qt::ControlModifier);
    auto* list = editor->findChild<ui::CompletionList*>();
    QVERIFY(list->isOpen());
    QCOMPARE(list->proposals(), (QStringList{"Tachycardie", "Tension artérielle"}));
    // Focus sits in the open list after Ctrl+Space, so Return goes to it and inserts the first
    // proposal.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(editor->toPlainText(), QString("(Tachycardie"));
    // The editor is bound to RESULTAS_EXAMEN_CLINIQUE, so the completed text reaches the
    // consultation record straight away.
    QCOMPARE(window_->consultations()->value("RESULTAS_EXAMEN_CLINIQUE").toString(),
             QString("(Tachycardie"));
}

// The act callback is registered before the command fires, because the editor is modal and trigger
// only returns once it has closed.
void TestAuscultation::prescribe(const char* name, std::function<void(QWidget*)> work) {
    ModalAnswerer answers;
    answers.act([&](QWidget* editor) {
        // The modal editor is made active so the keys sent by work reach its focused widget.
        QApplication::setActiveWindow(editor);
        work(editor);
        // The editor may have closed itself; the close box otherwise.
        if (editor->isVisible())
            editor->close();
    });
    QAction* action = command(name);
    // A disabled action would make trigger do nothing, and the test would then fail on the pending
    // count with no clear cause.
    QVERIFY2(action->isEnabled(), name);
    action->trigger();
    // Zero pending shows the callback was consumed, i.e. the editor really opened.
    QCOMPARE(answers.pending(), 0);
}

// As the doctor types a line: the medicine picked by its first letters, Tab, the dosage.
void TestAuscultation::typeLine(QWidget* editor, const QString& medicine, const QString& dosage) {
    // The add button starts a new line and focuses the medicine cell, where a few first letters
    // pick the medicine.
    findWidget<QToolButton>(editor, "RzToolButton_Add_Medic")->click();
    QTest::keyClicks(QApplication::focusWidget(), medicine);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // An empty dosage leaves the dosage cell blank to test the editor's refusal.
    if (!dosage.isEmpty())
        QTest::keyClicks(QApplication::focusWidget(), dosage);
}

void TestAuscultation::prescriptionLeftEmptyIsNotKept_data() {
    QTest::addColumn<bool>("closeBox");
    QTest::newRow("Fermer") << false;
    QTest::newRow("close box") << true;
}

// The editor is closed either by its Fermer button or, when closeBox is set, by prescribe's close
// call on a window still open.
void TestAuscultation::prescriptionLeftEmptyIsNotKept() {
    QFETCH(bool, closeBox);
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-2));
    openWindow();
    int whileOpen = -1;
    prescribe("Add_Ord", [&](QWidget* editor) {
        whileOpen = rows("SELECT COUNT(*) FROM TB_ORDONNANCE");
        QCOMPARE(findWidget<QLabel>(editor, "RzLabel_NOMPRENOM")->text(), QString("DUPONT JEAN"));
        QVERIFY(findWidget<ui::DataGrid>(editor, "cxGrid1")->isEmptyTextShown());
        if (!closeBox)
            findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    // The prescription row exists while the editor is open; closing with no lines must remove it
    // again.
    QCOMPARE(whileOpen, 1); // created at opening
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ORDONNANCE"), 0);
    QVERIFY(command("Add_Ord")->isEnabled());
}

// Each line's medicine is chosen by prefix: "DO" gives DOLIPRANE 1G and "AM" gives AMOXICILLINE
// 1G.
void TestAuscultation::prescriptionOfTwoLines() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-2));
    openWindow();
    prescribe("Add_Ord", [&](QWidget* editor) {
        typeLine(editor, "DO", "1 CP 3 FOIS PAR JOUR");
        typeLine(editor, "AM", "1 G MATIN ET SOIR");
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    // The prescription takes the consultation's date, kToday minus 2 days, i.e. 2026-03-08, not
    // today.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ORDONNANCE WHERE CODE_CONSULTATION = 1 AND "
                  "CODE_MEDECIN = 1 AND DATE_ORDONNANCE = '2026-03-08'"),
             1);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE "
                  "(NOM_MEDICAMENT = 'DOLIPRANE 1G' AND POSOLOGIE = '1 CP 3 FOIS PAR JOUR') OR "
                  "(NOM_MEDICAMENT = 'AMOXICILLINE 1G' AND POSOLOGIE = '1 G MATIN ET SOIR')"),
             2);
    QVERIFY(!command("Add_Ord")->isEnabled());
    for (const char* name : {"Del_Ord", "Update_Ord", "Print_Ord"})
        QVERIFY2(command(name)->isEnabled(), name);
    // The consultation window's grid shows both lines of the new prescription.
    QCOMPARE(widget<ui::DataGrid>("cxGrid_CONSULTATION")->dataSet()->recordCount(), 2);
}

// The catalogue opener is replaced by a function adding ZYRTEC, as if the doctor had extended the
// catalogue from the editor.
void TestAuscultation::catalogueTripKeepsOnePrescription() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    Tfm_Auscultation::Openers openers = window_->openers();
    openers.catalogue = [this] {
        VERIFY_SQL(desk_.sql(), "INSERT INTO TB_DCI (NOM_COMMERCIAL) VALUES ('ZYRTEC')");
    };
    window_->setOpeners(openers);
    QStringList offered;
    prescribe("Add_Ord", [&](QWidget* editor) {
        findWidget<QToolButton>(editor, "RzToolButton_Open_Liste_Medic")->click();
        // Read after the catalogue trip, the editor's names already include ZYRTEC, which the
        // prefix "Z" then picks.
        offered = static_cast<Tfm_Ordonnance*>(editor)->medicineNames();
        typeLine(editor, "Z", "1 CP LE SOIR");
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    QCOMPARE(offered, (QStringList{"AMOXICILLINE 1G", "DOLIPRANE 1G", "SPASFON", "ZYRTEC"}));
    // The trip to the catalogue does not start a second prescription.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ORDONNANCE"), 1);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = 'ZYRTEC'"), 1);
}

// F1 reads the catalogue before the doctor prescribes; a medicine added after that reading is
// offered all the same.
void TestAuscultation::catalogueReadAheadFollowsLaterChanges() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    // Waits until the module has read the three medicines, so that ZYRTEC is certainly inserted
    // after that reading.
    QTRY_COMPARE(desk_.module()->medicines().medicines.size(), 3);
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_DCI (NOM_COMMERCIAL) VALUES ('ZYRTEC')");
    QStringList offered;
    prescribe("Add_Ord", [&](QWidget* editor) {
        offered = static_cast<Tfm_Ordonnance*>(editor)->medicineNames();
    });
    QCOMPARE(offered, (QStringList{"AMOXICILLINE 1G", "DOLIPRANE 1G", "SPASFON", "ZYRTEC"}));
}

// Update_Ord opens the existing prescription with its line already in Edit.
void TestAuscultation::prescriptionChangedAndEmptied() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    addPrescription(7, 1);
    openWindow();
    // "Modifier" opens on the line, ready to be changed.
    prescribe("Update_Ord", [&](QWidget* editor) {
        auto* set = findWidget<ui::DataGrid>(editor, "cxGrid1")->dataSet();
        QCOMPARE(set->state(), db::DataSetState::Edit);
        QVERIFY(set->setValue("POSOLOGIE", "2 CP LE MATIN"));
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    QCOMPARE(sqlValue(desk_.sql(), "SELECT POSOLOGIE FROM TB_LISTE_MEDICAMENT").toString(),
             QString("2 CP LE MATIN"));
    // "Retirer" on the last line, then "Fermer": no prescription is left.
    prescribe("Update_Ord", [&](QWidget* editor) {
        findWidget<QToolButton>(editor, "RzToolButton_Del_Medic")->click();
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    // With its last line removed and the editor closed, the prescription row is deleted and
    // Add_Ord becomes available again.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ORDONNANCE"), 0);
    QVERIFY(command("Add_Ord")->isEnabled());
}

// A line without its dosage is refused and stays on screen to be completed.
void TestAuscultation::incompleteLineStaysToBeCompleted() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QStringList seen;
    bool stayed = false;
    prescribe("Add_Ord", [&](QWidget* editor) {
        typeLine(editor, "SP", "");
        ModalAnswerer refusal;
        refusal.answer("OK");
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
        seen = refusal.seen();
        // The editor is still visible after the refusal, which is what stayed records.
        stayed = editor->isVisible();
        // The doctor clicks the dosage cell and types it.
        QApplication::setActiveWindow(editor);
        auto* grid = findWidget<ui::DataGrid>(editor, "cxGrid1");
        grid->view()->setFocus();
        // Column 1 of the current row is the dosage cell, where the typed text goes.
        grid->view()->setCurrentIndex(
            grid->view()->model()->index(grid->dataSet()->currentIndex(), 1));
        QTest::keyClicks(grid->view(), "1 CP");
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    QCOMPARE(seen, QStringList{"Vireon|Le champ 'POSOLOGIE' doit avoir une valeur."});
    QVERIFY(stayed);
    // Once the dosage is filled, Fermer stores the SPASFON line.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = 'SPASFON'"), 1);
}

// Books an appointment through the menu, the dialog filled by `fill`; answers its two boxes.
void TestAuscultation::bookAppointment(bool change, std::function<void(QWidget*)> fill,
                                       QStringList* seen) {
    ModalAnswerer answers;
    answers.act([&](QWidget* dialog) {
        fill(dialog);
        // Two "OK" answers are queued before the dialog's OK is clicked, one for each information
        // box that follows a booking.
        answers.answer("OK");
        answers.answer("OK");
        findWidget<QPushButton>(dialog, "btn_Act_OK")->click();
    });
    // aboutToShow is invoked by hand so the menu updates its actions' state before one of them is
    // triggered.
    widget<QToolButton>("cxButton_RDV")->menu()->aboutToShow();
    command(change ? "Modifier_RDV" : "Ajouter_RDV")->trigger();
    QCOMPARE(answers.pending(), 0);
    if (seen)
        *seen = answers.seen();
}

// The appointment menu offers Ajouter only when no appointment is booked, and Modifier and
// Supprimer only when one is.
void TestAuscultation::appointmentMenuFollowsTheAppointment() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QMenu* menu = widget<QToolButton>("cxButton_RDV")->menu();
    emit menu->aboutToShow();
    QVERIFY(command("Ajouter_RDV")->isEnabled());
    QCOMPARE(command("Ajouter_RDV")->text(), QString("Ajouter un RDV"));
    QVERIFY(!command("Modifier_RDV")->isEnabled());
    QVERIFY(!command("Supprimer_RDV")->isEnabled());

    QStringList seen;
    bookAppointment(
        false,
        [](QWidget* dialog) { findWidget<QSpinBox>(dialog, "RzSpinEdit_Jour")->setValue(14); },
        &seen);
    // The first recorded entry is skipped; the two information boxes that follow both give
    // 10/03/2026 + 14 days, i.e. 24/03/2026.
    QCOMPARE(seen.mid(1), (QStringList{"Informations|Votre prochain RDV sera pour le 24/03/2026",
                                       "Informations|RDV pris pour le 24/03/2026 !"}));
    emit menu->aboutToShow();
    QVERIFY(!command("Ajouter_RDV")->isEnabled());
    // Once booked, the Ajouter action is disabled and its text shows the booked date instead.
    QCOMPARE(command("Ajouter_RDV")->text(), QString("RDV pris pour le 24/03/2026"));
    QVERIFY(command("Modifier_RDV")->isEnabled());

    ModalAnswerer answers;
    // "Non" to the delete confirmation keeps the row; the second trigger, answered "Oui", removes
    // it.
    answers.answer("Non");
    command("Supprimer_RDV")->trigger();
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV"), 1);
    answers.answer("Oui");
    command("Supprimer_RDV")->trigger();
    // Index 1 is the second confirmation, the one answered "Oui"; both ask the same question.
    QCOMPARE(answers.seen().value(1),
             QString("Confirmer|Voulez-vous supprimer le RDV du 24/03/2026 ?"));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV"), 0);
    emit menu->aboutToShow();
    QVERIFY(command("Ajouter_RDV")->isEnabled());
}

void TestAuscultation::appointmentDate_data() {
    // Column values are "jours", "mois" and "date", the radio names completed by
    // RzRadioGroup_RDV_.
    QTest::addColumn<QString>("item"); // the radio item chosen by hand, if any
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("months");
    QTest::addColumn<QDate>("picked");
    QTest::addColumn<QString>("selected"); // what the dialog has selected at "OK"
    QTest::addColumn<QDate>("booked");
    QTest::newRow("0 days is today") << "" << 0 << 0 << QDate() << "jours" << kToday;
    QTest::newRow("2 weeks") << "" << 14 << 0 << QDate() << "jours" << kToday.addDays(14);
    // Two months book 60 days ahead, 2026-05-09, not the same day two calendar months later.
    QTest::newRow("a month is 30 days, and typing it selects mois")
        << "" << 0 << 2 << QDate() << "mois" << kToday.addDays(60);
    QTest::newRow("a picked date whatever the counters")
        << "date" << 5 << 3 << QDate(2026, 7, 1) << "date" << QDate(2026, 7, 1);
}

// The date booked depends on which radio item is selected at OK: typing a counter selects it,
// picking a date by hand overrides both counters.
void TestAuscultation::appointmentDate() {
    QFETCH(QString, item);
    QFETCH(int, days);
    QFETCH(int, months);
    QFETCH(QDate, picked);
    QFETCH(QString, selected);
    QFETCH(QDate, booked);
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    QString selectedAtOk;
    bookAppointment(false, [&](QWidget* dialog) {
        // Typed as a person would: each counter reached with Tab, its value selected.
        for (auto [name, value] :
             {std::pair{"RzSpinEdit_Jour", days}, {"RzSpinEdit_Mois", months}}) {
            // A zero counter is left untouched, so it keeps its default value and selection.
            if (!value)
                continue;
            auto* counter = findWidget<QSpinBox>(dialog, name);
            counter->setFocus(Qt::TabFocusReason);
            counter->selectAll();
            QTest::keyClicks(counter, QString::number(value));
        }
        if (picked.isValid())
            findWidget<QDateEdit>(dialog, "RzDatePicker_RDV")->setDate(picked);
        if (!item.isEmpty())
            findWidget<QRadioButton>(dialog, qPrintable("RzRadioGroup_RDV_" + item))->click();
        for (auto* radio : dialog->findChildren<QRadioButton*>())
            if (radio->isChecked())
                selectedAtOk = radio->text();
    });
    QCOMPARE(selectedAtOk, selected);
    // Only one appointment row exists, so DATE_RDV is read without a filter.
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DATE_RDV FROM TB_RDV").toDate(), booked);
    // An untouched note is stored as "Aucune observation !", and the row links the consultation,
    // patient and doctor.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV WHERE CODE_CONSULTATION = 1 AND CODE_PATIENT = "
                  "'1/2026' AND CODE_MEDECIN = 1 AND NOTE = 'Aucune observation !'"),
             1);
}

// Booked, then reopened twice with Modifier: once to check what the dialog shows, once to change
// the day and note.
void TestAuscultation::changingAnAppointmentRewritesItsRow() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    bookAppointment(false, [](QWidget* dialog) {
        findWidget<QSpinBox>(dialog, "RzSpinEdit_Jour")->setValue(14);
        // The note's text is selected: typing replaces it.
        QTest::keyClicks(findWidget<QPlainTextEdit>(dialog, "RzMemo_Note"), "A jeun");
    });
    QCOMPARE(sqlValue(desk_.sql(), "SELECT NOTE FROM TB_RDV").toString(), QString("A jeun"));
    // "Modifier" opens on the booked day and note; "OK" at once keeps them.
    QString selected;
    QDate picked;
    QString note;
    bookAppointment(true, [&](QWidget* dialog) {
        for (auto* radio : dialog->findChildren<QRadioButton*>())
            if (radio->isChecked())
                selected = radio->text();
        picked = findWidget<QDateEdit>(dialog, "RzDatePicker_RDV")->date();
        note = findWidget<QPlainTextEdit>(dialog, "RzMemo_Note")->toPlainText();
    });
    // Reopened, the dialog selects "date" and sets the picker to the booked 24/03/2026, not the
    // counters.
    QCOMPARE(selected, QString("date"));
    QCOMPARE(picked, kToday.addDays(14));
    QCOMPARE(note, QString("A jeun"));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV WHERE DATE_RDV = '2026-03-24' AND "
                  "NOTE = 'A jeun'"),
             1);
    // A change of day and note rewrites the same row; the note's caret waits at its end.
    bookAppointment(true, [](QWidget* dialog) {
        findWidget<QSpinBox>(dialog, "RzSpinEdit_Mois")->setValue(1);
        QTest::keyClicks(findWidget<QPlainTextEdit>(dialog, "RzMemo_Note"), " et bilan");
    });
    // Modifier updates the existing row in place rather than inserting another.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV"), 1);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DATE_RDV FROM TB_RDV").toDate(), kToday.addDays(30));
    QCOMPARE(sqlValue(desk_.sql(), "SELECT NOTE FROM TB_RDV").toString(),
             QString("A jeun et bilan"));
}

// TB_RDV.NOTE holds 99 characters. A note of 119 is said too long as it is written, and "OK"
// refuses it naming the field and the limit; the dialog stays open with the note, nothing is
// stored, and once shortened there it is booked.
void TestAuscultation::appointmentNoteTooLongStaysToBeShortened_data() {
    QTest::addColumn<bool>("change");
    QTest::newRow("Ajouter") << false;
    QTest::newRow("Modifier") << true;
}

// In the Modifier case a row is written first, so the final count of 1 shows it was rewritten and
// not duplicated.
void TestAuscultation::appointmentNoteTooLongStaysToBeShortened() {
    QFETCH(bool, change);
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    if (change)
        VERIFY_SQL(desk_.sql(), "INSERT INTO TB_RDV (CODE_RDV, CODE_PATIENT, NOTE, CODE_MEDECIN, "
                                "CODE_CONSULTATION, DATE_RDV) VALUES (5, '1/2026', 'Bilan', 1, 1, "
                                "'2026-04-01')");
    openWindow();
    // The note is trimmed to exactly 119 characters, 20 over the 99 the column holds.
    const QString note = QString("Revoir avec le bilan sanguin. ").repeated(4).left(119);
    QStringList refusal;
    QString counter;
    bool stayed = false;
    QString kept;
    int storedMeanwhile = -1;
    ModalAnswerer answers;
    // Everything runs inside the dialog: paste, the refused OK, the checks, then a short note and
    // a second OK that books.
    answers.act([&](QWidget* dialog) {
        auto* memo = findWidget<QPlainTextEdit>(dialog, "RzMemo_Note");
        memo->selectAll();
        memo->insertPlainText(note);
        counter = memo->findChild<ui::TextLimit*>()->message();
        // A nested answerer captures the refusal box raised by the first OK.
        ModalAnswerer box;
        box.answer("OK");
        findWidget<QPushButton>(dialog, "btn_Act_OK")->click();
        refusal = box.seen();
        stayed = dialog->isVisible();
        kept = memo->toPlainText();
        // Counts rows with an over-long note while the dialog is still open, to show that the
        // refusal wrote nothing.
        storedMeanwhile = rows("SELECT COUNT(*) FROM TB_RDV WHERE CHAR_LENGTH(NOTE) > 99");
        memo->selectAll();
        QTest::keyClicks(memo, "A jeun");
        // The two outer answers serve the information boxes after the second, accepted OK.
        answers.answer("OK");
        answers.answer("OK");
        findWidget<QPushButton>(dialog, "btn_Act_OK")->click();
    });
    widget<QToolButton>("cxButton_RDV")->menu()->aboutToShow();
    command(change ? "Modifier_RDV" : "Ajouter_RDV")->trigger();
    QCOMPARE(answers.pending(), 0);
    // The counter shows the excess, 119 - 99 = 20, and the limit.
    QCOMPARE(counter, QString("20 caractères de trop : 99 au plus"));
    QCOMPARE(refusal,
             QStringList{"Vireon|Le champ « Observation » ne peut pas dépasser 99 caractères : "
                         "le texte en compte 119, à raccourcir."});
    QVERIFY(stayed);
    QCOMPARE(kept, note);
    QCOMPARE(storedMeanwhile, 0);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_RDV"), 1);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT NOTE FROM TB_RDV").toString(), QString("A jeun"));
}

// The dosage takes what its column holds (200 characters), and the consultation's reasons,
// 255, take a pasted 300 without cutting it: the store says which field is too long.
void TestAuscultation::longTextsAreKeptWhole_data() {
    QTest::addColumn<QString>("field");
    QTest::newRow("dosage") << "POSOLOGIE";
    QTest::newRow("reasons") << "MOTIFS_CONSULTATION";
}

void TestAuscultation::longTextsAreKeptWhole() {
    QFETCH(QString, field);
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday);
    openWindow();
    // The dosage case ends here; the rest of the test covers the reasons.
    if (field == "POSOLOGIE") {
        // Exactly 200 characters, the dosage column's full size, which must be stored without
        // truncation.
        const QString dosage =
            QString("1 CP MATIN ET SOIR PENDANT 10 JOURS. ").repeated(6).left(200);
        QCOMPARE(dosage.size(), 200);
        prescribe("Add_Ord", [&](QWidget* editor) {
            typeLine(editor, "DO", dosage);
            findWidget<QPushButton>(editor, "RzButton_Close")->click();
        });
        QCOMPARE(sqlValue(desk_.sql(), "SELECT POSOLOGIE FROM TB_LISTE_MEDICAMENT").toString(),
                 dosage);
        return;
    }
    auto* memo = widget<QPlainTextEdit>("DBSynEdit_Motifs");
    const QString pasted = QString("TOUX SECHE NOCTURNE, ").repeated(15);
    // 21 characters repeated 15 times make 315, so the counter reports 315 - 255 = 60 too many.
    QCOMPARE(pasted.size(), 315);
    memo->selectAll();
    memo->insertPlainText(pasted);
    QCOMPARE(memo->toPlainText(), pasted);
    QCOMPARE(memo->findChild<ui::TextLimit*>()->message(),
             QString("60 caractères de trop : 255 au plus"));
    ModalAnswerer answers;
    answers.answer("OK");
    // Posting is refused with a message naming the field by its label and giving both lengths.
    QVERIFY(!consultationNavigator()->click(Nav::Post));
    QCOMPARE(answers.seen(),
             QStringList{"Vireon|Le champ « Motifs de la consultation » ne peut pas dépasser "
                         "255 caractères : le texte en compte 315, à raccourcir."});
    QCOMPARE(memo->toPlainText(), pasted);
    // The pasted text stays in full and the consultation stays in Edit, ready to be shortened.
    QCOMPARE(window_->consultations()->state(), db::DataSetState::Edit);
}

// Analyses are stored only through the dialog's navigator: Post dates them today, a plain move
// stores one undated, and the row still pending when OK is clicked is not among the two stored.
void TestAuscultation::analysesAreStoredByTheNavigatorOnly() {
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-3));
    openWindow();
    QStringList panes;
    ModalAnswerer answers;
    answers.act([&](QWidget* dialog) {
        auto* analyses = static_cast<Tfm_Analyses*>(dialog);
        QApplication::setActiveWindow(dialog);
        auto* status = findWidget<QLabel>(dialog, "rzstspnSynch_Analyse");
        auto* navigator = findWidget<Nav>(dialog, "cxDBNavigator_Patient");
        // The dialog shows the patient, the examination date (kToday minus 3 days, 07/03/2026) and
        // the analyses count before any row is added.
        panes << findWidget<QLabel>(dialog, "cxLabel_NOM")->text()
              << findWidget<QLabel>(dialog, "cxLabel_DateExamen")->text() << status->text();
        if (!findWidget<ui::DataGrid>(dialog, "cxGrid1")->isEmptyTextShown())
            panes << "grid not empty";
        // Typed as the doctor does: the new row's cell takes the keys at once.
        QVERIFY(navigator->click(Nav::Append));
        // The new row's cell has focus, so typing goes straight into it without a click.
        QTest::keyClicks(QApplication::focusWidget(), "NFS");
        QVERIFY(navigator->click(Nav::Post));

        panes << status->text();
        QVERIFY(navigator->click(Nav::Append));
        QVERIFY(analyses->analyses()->setValue("DESIGNATION", "GLYCEMIE"));
        // Moving to the first row stores the pending GLYCEMIE row without a date, and the
        // navigator then reads "1 sur 2".
        QVERIFY(analyses->analyses()->first()); // a move stores without a date
        panes << status->text() << navigator->infoText();
        QVERIFY(navigator->click(Nav::Append));
        QVERIFY(analyses->analyses()->setValue("DESIGNATION", "UREE"));
        // The OK button is found by its text, as it has no name used here.
        for (auto* button : dialog->findChildren<QPushButton*>())
            if (button->text() == "OK")
                button->click();
    });
    widget<QToolButton>("cxButton_Analyses")->click();
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(panes, (QStringList{"DUPONT JEAN", "07/03/2026", " Aucune analyse demandée",
                                 " 1 analyse demandée", " 2 analyses demandées", "1 sur 2"}));
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_ANALYSES WHERE CODE_CONSULTATION = 1"), 2);
    QCOMPARE(sqlValue(desk_.sql(), "SELECT DATE_ANALYSE FROM TB_ANALYSES WHERE DESIGNATION = 'NFS'")
                 .toDate(),
             kToday);
    QVERIFY(
        sqlValue(desk_.sql(), "SELECT DATE_ANALYSE FROM TB_ANALYSES WHERE DESIGNATION = 'GLYCEMIE'")
            .isNull());
}

// The server engine lets a second connection, standing for the front desk, write while the window
// is open; the QTRY checks wait for the window to pick up those writes.
void TestAuscultation::nextPatientAndWaitingCountFromAnotherWorkstation() {
    setUp(TestDatabase::Server);
    std::unique_ptr<db::Connection> frontDesk = desk_.database().connect("front-desk");
    QVERIFY(frontDesk->isOpen());
    selectPatient("1/2026");
    openWindow();
    VERIFY_SQL(frontDesk->handle(),
               "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES ('MARTIN PAUL')");
    VERIFY_SQL(frontDesk->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (1, 'MARTIN', 'PAUL', :d, -1)",
               {"d", kToday});
    VERIFY_SQL(frontDesk->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT, PRENOM_PATIENT, JOUR_VISITE, "
               "EXAMEN) VALUES (2, 'DUPONT', 'JEAN', :d, 1)",
               {"d", kToday});
    QTRY_COMPARE(pane("RzStatusPane_Prochain_Patient"),
                 QString("Prochain patient à examiner : MARTIN PAUL"));
    // Both waiting entries of today are counted, the examined one included.
    QTRY_COMPARE(pane("RzStatusPane_Liste_Attente_jour"), QString("2 patient(s) en attente."));

    // With an empty name the pane loses its caption as well and shows nothing.
    VERIFY_SQL(frontDesk->handle(), "UPDATE TB_TMP_ATTENTE SET NOM_PRENOM = ''");
    QTRY_COMPARE(pane("RzStatusPane_Prochain_Patient"), QString());
}

// A consultation written elsewhere makes an open window read again; once the window is gone, the
// module forgets it and the same event does nothing.
void TestAuscultation::consultationEventRereadsAnOpenWindowOnly() {
    setUp(TestDatabase::Server);
    std::unique_ptr<db::Connection> other = desk_.database().connect("other");
    QVERIFY(other->isOpen());
    selectPatient("1/2026");
    openWindow();
    QVERIFY(desk_.module()->hasConsultationWindow());
    VERIFY_SQL(other->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, DATE_CONSULTATION, "
               "MOTIFS_CONSULTATION) VALUES (5, '1/2026', :d, 'GRIPPE')",
               {"d", kToday});
    QTRY_COMPARE(pane("RzStatusPane_Consultation"), QString("1 consultation(s) pour DUPONT JEAN"));

    window_.reset();
    QVERIFY(!desk_.module()->hasConsultationWindow());
    // Closing the window also detaches the appointment table from its master.
    QVERIFY(!desk_.module()->IBCTable_RDV->master());
    VERIFY_SQL(other->handle(),
               "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, DATE_CONSULTATION, "
               "MOTIFS_CONSULTATION) VALUES (6, '1/2026', :d, 'GRIPPE')",
               {"d", kToday});
    // The wait gives the event time to arrive; the test passes if nothing goes wrong while no
    // window exists.
    QTest::qWait(300); // the event arrives and finds no window
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION"), 2);
}

// The doctor's day on two workstations through the server: F1 on a patient, a consultation,
// the follow-up in two weeks, two analyses, and the next patient named by the front desk.
void TestAuscultation::doctorsDay() {
    // Everything the doctor does happens inside the modal window that F1 opens, so the whole day
    // is one act callback with nested ones for the appointment and analyses dialogs.
    setUp(TestDatabase::Server);
    std::unique_ptr<db::Connection> frontDesk = desk_.database().connect("front-desk");
    QVERIFY(frontDesk->isOpen());
    VERIFY_SQL(frontDesk->handle(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
               "JOUR_VISITE, EXAMEN) VALUES (1, '1/2026', 'DUPONT', 'JEAN', :d, -1)",
               {"d", kToday});
    desk_.window()->resize(1200, 800);
    // The doctor's login is what makes F1 open the consultation window.
    desk_.logIn("DOCTEUR", "MEDECIN");
    selectPatient("1/2026");

    QStringList seen;
    ModalAnswerer answers;
    answers.act([&](QWidget* modal) {
        auto* window = qobject_cast<Tfm_Auscultation*>(modal);
        QVERIFY(window);
        QTRY_VERIFY(findWidget<QLabel>(window, "RzStatusPane_Prochain_Patient")
                        ->text()
                        .startsWith("Prochain"));
        auto* navigator = findWidget<Nav>(window, "DBNavigator_Auscultation");
        QVERIFY(navigator->click(Nav::Insert));
        QTest::keyClicks(findWidget<QPlainTextEdit>(window, "DBSynEdit_Motifs"), "CEPHALEES");
        QTest::keyClicks(findWidget<QPlainTextEdit>(window, "DBSynEdit2"), "TA 12/8");
        QVERIFY(navigator->click(Nav::Post));

        // Registered before Ajouter_RDV is triggered, as the appointment dialog is modal and
        // blocks until closed.
        answers.act([&](QWidget* dialog) {
            auto* days = findWidget<QSpinBox>(dialog, "RzSpinEdit_Jour");
            days->setFocus(Qt::TabFocusReason);
            days->selectAll();
            QTest::keyClicks(days, "14");
            answers.answer("OK");
            answers.answer("OK");
            findWidget<QPushButton>(dialog, "btn_Act_OK")->click();
        });
        emit findWidget<QToolButton>(window, "cxButton_RDV")->menu()->aboutToShow();
        findWidget<QAction>(window, "Ajouter_RDV")->trigger();

        answers.act([&](QWidget* dialog) {
            auto* analyses = findWidget<Nav>(dialog, "cxDBNavigator_Patient");
            QApplication::setActiveWindow(dialog);
            for (const char* designation : {"NFS", "GLYCEMIE"}) {
                QVERIFY(analyses->click(Nav::Append));
                QTest::keyClicks(QApplication::focusWidget(), designation);
                QVERIFY(analyses->click(Nav::Post));
                // The navigator's info text after each post gives "1 sur 1", then "2 sur 2".
                seen << analyses->infoText();
            }
            dialog->close();
        });
        findWidget<QToolButton>(window, "cxButton_Analyses")->click();

        VERIFY_SQL(frontDesk->handle(),
                   "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES ('MARTIN PAUL')");
        // The front desk's call reaches the open window through the server.
        QTRY_COMPARE(findWidget<QLabel>(window, "RzStatusPane_Prochain_Patient")->text(),
                     QString("Prochain patient à examiner : MARTIN PAUL"));
        seen << findWidget<QLabel>(window, "RzStatusPane_Consultation")->text();
        window->close();
    });
    QTest::keyClick(desk_.window(), Qt::Key_F1);
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(seen, (QStringList{"1 sur 1", "2 sur 2", "1 consultation(s) pour DUPONT JEAN"}));

    // What the front desk's workstation reads.
    const auto atFrontDesk = [&](const QString& sql) {
        QVariant value;
        QString error;
        db::scalar(frontDesk->handle(), sql, {}, &value, &error);
        return value.toInt();
    };
    QCOMPARE(atFrontDesk("SELECT COUNT(*) FROM TB_CONSULTATION WHERE MOTIFS_CONSULTATION = "
                         "'CEPHALEES' AND RESULTAS_EXAMEN_CLINIQUE = 'TA 12/8'"),
             1);
    QCOMPARE(atFrontDesk("SELECT COUNT(*) FROM TB_RDV WHERE DATE_RDV = '2026-03-24'"), 1);
    QCOMPARE(atFrontDesk("SELECT COUNT(*) FROM TB_ANALYSES WHERE DATE_ANALYSE = '2026-03-10'"), 2);
    // The waiting entry for DUPONT is marked examined once the consultation is stored.
    QCOMPARE(atFrontDesk("SELECT EXAMEN FROM TB_SALLE_ATTENTE WHERE CODE = 1"), 1);
}

// The window opens where the patient's care stands; the doctor's keys do the rest: F2 the
// history of the patient shown, Ctrl+N and Ctrl+S a consultation, F3 the patient called in.
void TestAuscultation::doctorsKeysAndLatestConsultation() {
    VERIFY_SQL(desk_.sql(), "UPDATE TB_PATIENT SET ALLERGIE = 'PENICILLINE' WHERE "
                            "CODE_PATIENT = '1/2026'");
    // Inserted out of date order, so the window must choose by date: DERNIERE, ten days old, is
    // the latest for DUPONT.
    addConsultation(1, "1/2026", kToday.addDays(-300), "PREMIERE");
    addConsultation(2, "1/2026", kToday.addDays(-10), "DERNIERE");
    addConsultation(3, "1/2026", kToday.addDays(-100), "MILIEU");
    addConsultation(4, "2/2026", kToday.addDays(-50), "MARTIN ANCIENNE");
    addConsultation(5, "2/2026", kToday.addDays(-5), "MARTIN RECENTE");
    selectPatient("1/2026");
    QStringList histories;
    // The history opener is replaced before show, so F2 reaches the replacement and records which
    // patient it got.
    openWindow([&] {
        Tfm_Auscultation::Openers openers = window_->openers();
        openers.history = [&](ConsultationContext* context) {
            histories << context->patient()->value("CODE_PATIENT").toString();
        };
        window_->setOpeners(openers);
    });
    db::DataSet* consultations = window_->consultations();
    QCOMPARE(consultations->value("MOTIFS_CONSULTATION").toString(), QString("DERNIERE"));
    // The patient's allergy shows in its own field as soon as the window opens.
    QCOMPARE(widget<QLineEdit>("cxDBTextEdit_ALLERGIE")->text(), QString("PENICILLINE"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
    QCOMPARE(histories, QStringList{"1/2026"});

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::ControlModifier);
    QCOMPARE(consultations->state(), db::DataSetState::Insert);
    QTest::keyClicks(widget<QPlainTextEdit>("DBSynEdit_Motifs"), "VERTIGES");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    // Ctrl+S posts and returns the record to Browse; the new consultation becomes current.
    QCOMPARE(consultations->state(), db::DataSetState::Browse);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION WHERE MOTIFS_CONSULTATION = 'VERTIGES' "
                  "AND CODE_PATIENT = '1/2026' AND CODE_MEDECIN = 1"),
             1);
    QCOMPARE(consultations->value("MOTIFS_CONSULTATION").toString(), QString("VERTIGES"));

    // Nobody called in yet: F3 says so.
    {
        ModalAnswerer answers;
        answers.answer("OK");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F3);
        // Only the text after the caption is compared.
        QCOMPARE(answers.seen().value(0).section('|', 1),
                 QString("La réception n'a encore appelé aucun patient."));
    }
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_TMP_ATTENTE (NOM_PRENOM) VALUES ('MARTIN PAUL')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_SALLE_ATTENTE (CODE, CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, "
               "JOUR_VISITE, EXAMEN) VALUES (1, '2/2026', 'MARTIN', 'PAUL', :d, -1)",
               {"d", kToday});
    QTRY_COMPARE(pane("RzStatusPane_Prochain_Patient"),
                 QString("Prochain patient à examiner : MARTIN PAUL"));
    // Clicking the next-patient pane makes the called patient current, and the consultations jump
    // to MARTIN's latest, five days old.
    QTest::mouseClick(widget<QLabel>("RzStatusPane_Prochain_Patient"), Qt::LeftButton);
    QCOMPARE(window_->patient()->value("CODE_PATIENT").toString(), QString("2/2026"));
    QCOMPARE(consultations->value("MOTIFS_CONSULTATION").toString(), QString("MARTIN RECENTE"));
    QCOMPARE(widget<QLineEdit>("cxDBTextEdit_ALLERGIE")->text(), QString());

    // The patient navigator too lands on the latest consultation.
    QVERIFY(widget<Nav>("DBNavigator2")->click(Nav::First));
    QCOMPARE(consultations->value("MOTIFS_CONSULTATION").toString(), QString("VERTIGES"));
}

void TestAuscultation::implausibleDateRefused() {
    selectPatient("1/2026");
    openWindow();
    QVERIFY(consultationNavigator()->click(Nav::Insert));
    db::DataSet* consultations = window_->consultations();
    // 1800 is before the plausible range, which runs from 01/01/1900 to a year after today.
    QVERIFY(consultations->setValue("DATE_CONSULTATION", QDate(1800, 1, 13)));
    // The trailing escape character is dropped on storing: the row is found as plain 'CONTROLE'.
    QVERIFY(consultations->setValue("MOTIFS_CONSULTATION", "CONTROLE\x1b"));
    QVERIFY(!consultations->post());
    QCOMPARE(Text::messageOf(consultations->lastError()),
             QString("La date « 13/01/1800 » (Date consultation) n'est pas vraisemblable : elle "
                     "doit être comprise entre le 01/01/1900 et le 10/03/2027"));
    QVERIFY(consultations->setValue("DATE_CONSULTATION", kToday));
    // Only the date was at fault; corrected, the same record posts.
    QVERIFY(consultations->post());
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_CONSULTATION WHERE MOTIFS_CONSULTATION = 'CONTROLE'"),
             1);
}

// A substance typed whole or in part drops down the medicines made of it, and only those.
void TestAuscultation::substanceOffersItsMedicines() {
    // AUGMENTIN's substance contains "CLAVULANIQUE"; CLAMOXYL's does not, so the filter must keep
    // AUGMENTIN alone.
    VERIFY_SQL(desk_.sql(), "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES "
                            "('AUGMENTIN 1G', 'AMOXICILLINE / ACIDE CLAVULANIQUE')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_DCI (NOM_COMMERCIAL, DCI) VALUES ('CLAMOXYL 500', 'AMOXICILLINE')");
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-2));
    openWindow();
    prescribe("Add_Ord", [&](QWidget* editor) {
        findWidget<QToolButton>(editor, "RzToolButton_Add_Medic")->click();
        QWidget* focused = QApplication::focusWidget();
        auto* box = qobject_cast<QComboBox*>(focused);
        // The focused widget is either the combo box or its editor child, so both are tried.
        if (!box)
            box = qobject_cast<QComboBox*>(focused->parentWidget());
        QVERIFY(box);
        // A lower-case fragment from the middle of the substance matches, so the match ignores
        // case and position.
        QTest::keyClicks(QApplication::focusWidget(), "clavul");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTRY_VERIFY(box->view()->isVisible());
        auto* list = qobject_cast<QListView*>(box->view());
        QStringList offered;
        // Filtered-out medicines stay in the combo but are hidden rows of its list view, so only
        // visible rows count as offered.
        for (int row = 0; row < box->count(); ++row)
            if (!list->isRowHidden(row))
                offered << box->itemText(row);
        QCOMPARE(offered, QStringList{"AUGMENTIN 1G"});
        // Return in the list picks the single offer and closes the drop-down.
        QTest::keyClick(box->view(), Qt::Key_Return);
        QTRY_VERIFY(!box->view()->isVisible());
        QCOMPARE(box->currentText(), QString("AUGMENTIN 1G"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "1 SACHET MATIN ET SOIR");
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
    });
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = "
                  "'AUGMENTIN 1G' AND POSOLOGIE = '1 SACHET MATIN ET SOIR'"),
             1);
}

void TestAuscultation::allergicMedicineAsksFirst_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<int>("stored");
    QTest::newRow("prescribed anyway") << "Oui" << 1;
    QTest::newRow("not prescribed") << "Non" << 0;
}

// The allergy text "Amoxicilline, iode" must match the substance AMOXICILLINE of AMOXICILLINE 1G
// despite case and the second allergen.
void TestAuscultation::allergicMedicineAsksFirst() {
    QFETCH(QString, answer);
    QFETCH(int, stored);
    VERIFY_SQL(desk_.sql(), "UPDATE TB_DCI SET DCI = 'AMOXICILLINE' WHERE NOM_COMMERCIAL = "
                            "'AMOXICILLINE 1G'");
    VERIFY_SQL(desk_.sql(), "UPDATE TB_PATIENT SET ALLERGIE = 'Amoxicilline, iode' WHERE "
                            "CODE_PATIENT = '1/2026'");
    selectPatient("1/2026");
    addConsultation(1, "1/2026", kToday.addDays(-2));
    openWindow();
    QStringList seen;
    prescribe("Add_Ord", [&](QWidget* editor) {
        QCOMPARE(findWidget<QLabel>(editor, "RzLabel_ALLERGIE")->text(),
                 QString("Amoxicilline, iode"));
        // DOLIPRANE 1G's substance is not set, so its line raises no question; only the
        // AMOXICILLINE line does.
        typeLine(editor, "DO", "1 CP");
        typeLine(editor, "AM", "1 G MATIN ET SOIR");
        ModalAnswerer answers;
        answers.answer(answer);
        findWidget<QPushButton>(editor, "RzButton_Close")->click();
        seen = answers.seen();
        // After "Non" the editor may still be open, so it is closed here before prescribe's own
        // check.
        if (editor->isVisible())
            editor->close();
    });
    QCOMPARE(seen.value(0).section('|', 1),
             QString("Le patient est allergique à AMOXICILLINE : prescrire quand même ?"));
    // Exactly one question is asked, for the allergic line alone.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = "
                  "'AMOXICILLINE 1G'"),
             stored);
    // DOLIPRANE is stored whatever the answer: refusing drops only the allergic line.
    QCOMPARE(rows("SELECT COUNT(*) FROM TB_LISTE_MEDICAMENT WHERE NOM_MEDICAMENT = "
                  "'DOLIPRANE 1G'"),
             1);
}

VIREON_TEST_MAIN(TestAuscultation)
#include "tst_auscultation.moc"
