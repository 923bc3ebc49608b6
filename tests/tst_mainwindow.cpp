/*
 * Drives the main window through a fixture that adds users, logs them in and finds widgets by
 * object name, checking what each profile sees, keyboard access, quitting, shutdown on SIGTERM or
 * SIGINT, password change, failed activations, the connection dialog, the about box, the backup
 * warning and the treating doctor. Before every test row, init sets up the fixture, adds five
 * users and routes the window's signals and its endApplication hook into rdvShown_, listMenu_ and
 * quits_, which the tests then read; cleanup tears the fixture down. A ModalAnswerer answers modal
 * boxes in the order its answers were queued, and its seen() list records each box as
 * "title|text".
 */
#include "fixture/FrontDesk.h"
#include "fixture/Mnemonics.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/TestMain.h"

#include "app/Startup.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "data/PracticeSchema.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "ui/MessageBox.h"
#include "ui/Ribbon.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMultiMap>
#include <QSettings>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <csignal>
#include <unistd.h>

// Qt Test runs each private slot as a test, feeds a slot the rows of its "_data" slot one by one,
// and calls init before and cleanup after every row, so each row starts from a fresh fixture.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    void noTwoVisibleControlsShareAMnemonic_data();
    void noTwoVisibleControlsShareAMnemonic();
    void init();
    void cleanup();

    void roles_data();
    void roles();
    void pageChangeRulesFollowTheUserName();
    void functionKeysFromEveryPage();
    void quitQuestion();
    void shutdownSignals_data();
    void shutdownSignals();
    void passwordChange_data();
    void passwordChange();
    void passwordChangeOfAUserRemovedMeanwhile();
    void activationStopsWithoutAProfile();
    void activationStopsOnAnotherStructure_data();
    void activationStopsOnAnotherStructure();
    void connectionDialogChangesOnlyTheStore();
    void aboutBox();
    void backupWarning_data();
    void backupWarning();
    void treatingDoctor_data();
    void treatingDoctor();

private:
    // Returns the MDP column of the named user's row; when no row matches, the QVariant stays
    // invalid and the result is an empty string.
    QString storedPassword(const QString& user);

    // Built anew by setUp and dismantled by tearDown on every row; all widget, module and database
    // access goes through it.
    FrontDeskFixture desk_;
    // Last value sent by appointmentButtonShown; reset to false by init.
    bool rdvShown_ = false;
    // "unset" until patientListMenuOffered fires, then "on" or "off", so a test can tell "never
    // sent" from "sent false".
    QString listMenu_;
    // Counts calls to the window's endApplication hook, which init replaces so that ending the
    // program only counts and the test process keeps running.
    int quits_ = 0;
};

void TestMainWindow::init() {
    desk_.setUp();
    // Every user gets the password "pw"; the lower-case and mixed-case names duplicate SECRETAIRE
    // and DOCTEUR with the same profiles to prove the page rules match names exactly.
    for (auto [name, profile] :
         {std::pair{"SECRETAIRE", "SECRETAIRE"}, std::pair{"DOCTEUR", "MEDECIN"},
          std::pair{"secretaire", "SECRETAIRE"}, std::pair{"Docteur", "MEDECIN"},
          std::pair{"AMEL", "ASSISTANT"}})
        desk_.addUser(name, "pw", profile);
    Tfm_Main* window = desk_.window();
    rdvShown_ = false;
    listMenu_ = "unset";
    quits_ = 0;
    // Connected after the window exists but before logIn, so the signals sent during login are
    // already caught.
    connect(window, &Tfm_Main::appointmentButtonShown, this,
            [this](bool shown) { rdvShown_ = shown; });
    connect(window, &Tfm_Main::patientListMenuOffered, this,
            [this](bool on) { listMenu_ = on ? "on" : "off"; });
    window->endApplication = [this] { ++quits_; };
}

void TestMainWindow::cleanup() {
    desk_.tearDown();
}

QString TestMainWindow::storedPassword(const QString& user) {
    QVariant value;
    // Binds the user name as the named parameter :u rather than splicing it into the SQL text.
    db::scalar(desk_.sql(), "SELECT MDP FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :u",
               {{"u", user}}, &value);
    return value.toString();
}

void TestMainWindow::roles_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profil");
    QTest::addColumn<int>("page");
    QTest::addColumn<bool>("adminTab");
    QTest::addColumn<bool>("treatmentTab");
    QTest::addColumn<bool>("appointmentsTab");
    QTest::addColumn<bool>("sidePanel");
    QTest::addColumn<bool>("rdv");
    QTest::addColumn<QString>("listMenu");

    // Column order: user, profile, start page, admin tab, medicines tab, waiting-room tab, right
    // panel, appointment button, patient list menu.
    QTest::newRow("secretary") << "SECRETAIRE"
                               << "SECRETAIRE" << 2 << false << false << true << false << true
                               << "off";
    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN" << 1 << false << true << false << true << false << "on";
    // The administrator's list menu stays "unset": the login never sends patientListMenuOffered
    // for this profile.
    QTest::newRow("administrator")
        << "ADMINISTRATEUR"
        << "ADMINISTRATEUR" << 0 << true << true << false << true << false << "unset";
    // Names compare exactly: these get only what their profile gives.
    QTest::newRow("secretary in lower case")
        << "secretaire"
        << "SECRETAIRE" << 2 << false << false << false << false << true << "unset";
    // "Docteur" has the MEDECIN profile yet lands on page 0 with no list menu, like the assistant,
    // because only the exact name DOCTEUR gets page 1.
    QTest::newRow("doctor in mixed case")
        << "Docteur"
        << "MEDECIN" << 0 << false << true << false << true << false << "unset";
    QTest::newRow("assistant") << "AMEL"
                               << "ASSISTANT" << 0 << false << true << false << true << false
                               << "unset";
    // An unknown user with an empty profile gets the same layout as the assistant row.
    QTest::newRow("unknown user") << "PERSONNE"
                                  << "" << 0 << false << true << false << true << false << "unset";
}

void TestMainWindow::roles() {
    QFETCH(QString, user);
    QFETCH(QString, profil);
    QFETCH(int, page);
    QFETCH(bool, adminTab);
    QFETCH(bool, treatmentTab);
    QFETCH(bool, appointmentsTab);
    QFETCH(bool, sidePanel);
    QFETCH(bool, rdv);
    QFETCH(QString, listMenu);

    // Logs in as the given user with the given profile; every check below reads the state that
    // login leaves.
    desk_.logIn(user, profil);
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    auto* ribbon = desk_.widget<ui::Ribbon>("dxRibbon_Menu_principal");
    QCOMPARE(pages->currentIndex(), page);
    QVERIFY(ribbon->isRibbonTabVisible("dxRibbon1Tab_Dossier"));
    // The file tab is always visible and current after login, whatever the profile.
    QCOMPARE(ribbon->currentWidget()->objectName(), QString("dxRibbon1Tab_Dossier"));
    QCOMPARE(ribbon->isRibbonTabVisible("dxRibbon1Tab_Admin"), adminTab);
    QCOMPARE(ribbon->isRibbonTabVisible("dxRibbon1Tab_Medicament"), treatmentTab);
    QCOMPARE(pages->isTabVisible(Tfm_Main::PageSalleAttente), appointmentsTab);
    QCOMPARE(desk_.widget<QWidget>("RzPanel_Droit_Patient")->isVisible(), sidePanel);
    QCOMPARE(rdvShown_, rdv);
    QCOMPARE(listMenu_, listMenu);
    // The user field shows the name in upper case, so "secretaire" reads SECRETAIRE.
    QCOMPARE(desk_.widget<QLineEdit>("cxBarEditItem_User")->text(), user.toUpper());
    // Login opens the patient and doctor datasets for every profile in the table.
    QVERIFY(desk_.module()->IBCTable_Patient->isActive());
    QVERIFY(desk_.module()->IBCTable_Medecin->isActive());
    // The status label counts registered patients, and the fixture's patient table starts with
    // none.
    QCOMPARE(desk_.widget<QLabel>("rzstspnSynch_enr")->text(), QString("0 patient inscrit"));
}

// Shows that entering the waiting room re-applies the doctor's rules by user name: opened once,
// appointment button hidden, list menu on, patient navigator disabled.
void TestMainWindow::pageChangeRulesFollowTheUserName() {
    desk_.logIn("DOCTEUR", "MEDECIN");
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    int dayStarts = 0;
    connect(desk_.window(), &Tfm_Main::waitingRoomOpened, this, [&] { ++dayStarts; });
    // Seeded with the opposite of the expected values, so the checks prove the page change itself
    // set them.
    rdvShown_ = true;
    listMenu_ = "unset";
    pages->setCurrentIndex(Tfm_Main::PageSalleAttente);
    QCOMPARE(dayStarts, 1);
    QCOMPARE(rdvShown_, false);
    QCOMPARE(listMenu_, QString("on"));
    QVERIFY(!desk_.widget<QWidget>("cxDBNavigator_Patient")->isEnabled());
    pages->setCurrentIndex(Tfm_Main::PagePatient);
    QVERIFY(desk_.widget<QWidget>("cxDBNavigator_Patient")->isEnabled());
    // Going back to the patient page re-enables the navigator but does not open the waiting room a
    // second time.
    QCOMPARE(dayStarts, 1);
}

void TestMainWindow::noTwoVisibleControlsShareAMnemonic_data() {
    QTest::addColumn<QString>("profil");
    for (const char* profil : {"ADMINISTRATEUR", "MEDECIN", "SECRETAIRE"})
        QTest::newRow(profil) << profil;
}

void TestMainWindow::noTwoVisibleControlsShareAMnemonic() {
    QFETCH(QString, profil);
    // A fixed size gives every profile the same layout, so the same controls are visible from run
    // to run.
    desk_.window()->resize(1200, 800);
    desk_.logIn(profil, profil);
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    for (int page = 0; page < pages->count(); ++page) {
        // Hidden tabs are skipped: their controls are not on screen, so their letters cannot
        // clash.
        if (!pages->isTabVisible(page))
            continue;
        pages->setCurrentIndex(page);
        // mnemonicClashes returns one description per clash; the failure message lists them all
        // with the page index.
        const QStringList clashes = mnemonicClashes(desk_.window());
        QVERIFY2(clashes.isEmpty(),
                 qPrintable(QStringLiteral("page %1: %2").arg(page).arg(clashes.join("; "))));
    }
}

void TestMainWindow::functionKeysFromEveryPage() {
    desk_.logIn("SECRETAIRE", "SECRETAIRE");
    // Key clicks only reach the window's shortcuts while it is the active window, so activation is
    // awaited first.
    QApplication::setActiveWindow(desk_.window());
    QVERIFY(QTest::qWaitForWindowActive(desk_.window()));
    QSignalSpy examine(desk_.window()->action("act_ExamenClinique"), &QAction::triggered);
    QSignalSpy history(desk_.window()->action("act_DossierPatient"), &QAction::triggered);
    auto* pages = desk_.widget<QTabWidget>("RzPageControl_Fenetre_Patient");
    ModalAnswerer answers; // no patient yet: F1 and F2 say so
    for (int page = 0; page < pages->count(); ++page) {
        pages->setCurrentIndex(page);
        for (auto key : {Qt::Key_F1, Qt::Key_F2}) {
            // The offscreen platform gives the activation back to no window when a box closes.
            QApplication::setActiveWindow(desk_.window());
            // Each F1 or F2 press opens one box; an OK is queued before every press so the box
            // closes and the loop goes on.
            answers.answer("OK");
            QTest::keyClick(desk_.window(), key);
        }
    }
    // No answer left over means every one of the presses opened its box.
    QCOMPARE(answers.pending(), 0);
    // With one F1 and one F2 press per page, each action fires exactly once per page, from hidden
    // pages as well.
    QCOMPARE(examine.count(), pages->count());
    QCOMPARE(history.count(), pages->count());

    // The patient commands answer their captions' letters.
    pages->setCurrentIndex(Tfm_Main::PageListePatient);
    QSignalSpy add(desk_.window()->action("Add_Patient"), &QAction::triggered);
    QApplication::setActiveWindow(desk_.window());
    // Alt+A on the patient list page triggers Add_Patient once.
    QTest::keyClick(desk_.window(), Qt::Key_A, Qt::AltModifier);
    QCOMPARE(add.count(), 1);
}

void TestMainWindow::quitQuestion() {
    desk_.logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    ModalAnswerer answers;
    // "Non" refuses the quit: the window, the connection and the logged-in user stay, and
    // endApplication is not called.
    answers.answer("Non");
    desk_.window()->close();
    QCOMPARE(answers.seen(), QStringList{"Confirmer|Voulez-vous quitter Vireon ?"});
    QVERIFY(desk_.window()->isVisible());
    QVERIFY(desk_.module()->con_vireon->isOpen());
    QCOMPARE(desk_.window()->userName(), QString("ADMINISTRATEUR"));
    QCOMPARE(quits_, 0);

    // "Oui" accepts: the window hides, the connection closes and endApplication is called once.
    answers.answer("Oui");
    desk_.window()->close();
    QVERIFY(!desk_.window()->isVisible());
    QVERIFY(!desk_.module()->con_vireon->isOpen());
    QCOMPARE(quits_, 1);
}

void TestMainWindow::shutdownSignals_data() {
    QTest::addColumn<int>("signal");
    QTest::addColumn<QString>("prenom");
    // Rows found after shutdown, patients plus medicines; 2 in the last row means the patient and
    // the SPASFON medicine were both committed.
    QTest::addColumn<int>("stored");
    // A window that stores in the shared transaction (the medicines catalogue) commits as it
    // closes: the signal commits what it stored too.
    QTest::addColumn<bool>("sharedTransaction");
    QTest::newRow("SIGTERM, file complete: stored") << int(SIGTERM) << "LUC" << 1 << false;
    QTest::newRow("SIGINT, file complete: stored") << int(SIGINT) << "LUC" << 1 << false;
    // An empty first name is refused by the database, so nothing is stored, but the shutdown still
    // ends the loop with 0.
    QTest::newRow("SIGTERM, file refused: ends all the same") << int(SIGTERM) << "" << 0 << false;
    QTest::newRow("SIGTERM, a medicine stored in a window's transaction")
        << int(SIGTERM) << "LUC" << 2 << true;
}

// A session closing sends SIGTERM: the file being typed is kept if the database takes it, the
// connection is closed, the program ends; the embedded engine must not take the signal first.
void TestMainWindow::shutdownSignals() {
    QFETCH(int, signal);
    QFETCH(QString, prenom);
    QFETCH(int, stored);
    QFETCH(bool, sharedTransaction);
    desk_.logIn("SECRETAIRE", "SECRETAIRE");
    // Opens a transaction on the shared connection and inserts a medicine into it, as a window
    // writing to the catalogue would, before the signal arrives.
    if (sharedTransaction) {
        db::Connection* connection = desk_.module()->con_vireon;
        QVERIFY(connection->beginTransaction());
        QString error;
        QVERIFY2(
            connection->exec("INSERT INTO TB_DCI (NOM_COMMERCIAL) VALUES ('SPASFON')", {}, &error),
            qPrintable(error));
    }
    QEventLoop loop;
    // Installs the signal handling; its callback ends the local loop with 0, which stands in for
    // the program ending.
    endOnShutdownSignals(desk_.module(), [&loop] { loop.exit(0); });
    db::DataSet* patients = desk_.module()->IBCTable_Patient;
    // Starts a patient record so a record being typed exists when the signal comes.
    desk_.click("Add_Patient");
    QCOMPARE(patients->state(), db::DataSetState::Insert);
    QVERIFY(patients->setValue("NOM_PATIENT", "MARTIN"));
    QVERIFY(patients->setValue("PRENOM_PATIENT", prenom));
    QVERIFY(patients->setValue("SEXE", "MASCULIN"));
    QVERIFY(patients->setValue("DATE_NAISSANCE", QDate(1980, 1, 1)));

    ModalAnswerer answers; // none may be asked
    // The zero-delay timer fires only once loop.exec() runs, so the signal is raised inside the
    // event loop.
    QTimer::singleShot(0, [signal] { ::raise(signal); });
    // A ten-second limit ends the loop with 1 if the shutdown never completes, failing the test
    // instead of hanging it.
    QTimer::singleShot(10000, &loop, [&loop] { loop.exit(1); });
    const int code = loop.exec();
    ui::silenceMessages(false);
    QCOMPARE(code, 0);
    // A deadline stood, should the server not have answered; cancelled here.
    QVERIFY(::alarm(0) > 0);
    QCOMPARE(answers.seen(), QStringList{});
    QVERIFY(!desk_.module()->con_vireon->isOpen());
    // A separate connection reads what was committed, since the window's own connection is now
    // closed.
    const auto check = desk_.database().connect("check");
    QCOMPARE(sqlValue(check->handle(), "SELECT COUNT(*) FROM TB_PATIENT").toInt() +
                 sqlValue(check->handle(), "SELECT COUNT(*) FROM TB_DCI").toInt(),
             stored);
}

void TestMainWindow::passwordChange_data() {
    // "<keep>" accepts the box with its pre-filled text untouched.
    QTest::addColumn<QStringList>("entries"); // typed in the boxes; "<cancel>" cancels
    QTest::addColumn<bool>("stored");
    QTest::addColumn<QString>("newPassword");

    QTest::newRow("first box cancelled") << QStringList{"<cancel>"} << false << "";
    QTest::newRow("confirmation cancelled") << QStringList{"nouveau", "<cancel>"} << false << "";
    QTest::newRow("entries differ") << QStringList{"nouveau", "Nouveau"} << false << "";
    QTest::newRow("confirmed") << QStringList{"nouveau", "nouveau"} << true << "nouveau";
    // The first box keeps its pre-filled text and the second is typed to match it, so the change
    // is stored with that text as the password.
    QTest::newRow("pre-filled text kept")
        << QStringList{"<keep>", "Tapez votre nouveau mot de passe ICI"} << true
        << "Tapez votre nouveau mot de passe ICI";
}

void TestMainWindow::passwordChange() {
    QFETCH(QStringList, entries);
    QFETCH(bool, stored);
    QFETCH(QString, newPassword);

    desk_.logIn("DOCTEUR", "MEDECIN");
    const QString before = storedPassword("DOCTEUR");
    ModalAnswerer answers;
    // Queues one handler per entry; the handlers take the password boxes in order.
    for (const QString& entry : entries)
        answers.act([entry](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            // Every password box masks what is typed.
            QCOMPARE(dialog->textEchoMode(), QLineEdit::Password);
            if (entry == "<cancel>") {
                dialog->reject();
                return;
            }
            if (entry != "<keep>")
                dialog->setTextValue(entry);
            dialog->accept();
        });
    // An OK answer is queued only for a mismatch box: two accepted entries that differ, the first
    // not "<keep>"; {"nouveau","Nouveau"} queues it, while the "<keep>" row does not, since its
    // texts end up equal.
    if (entries.size() == 2 && entries[0] != entries[1] && entries[0] != "<keep>" &&
        entries[1] != "<cancel>")
        answers.answer("OK");
    // Calls the button's click slot through the meta-object, which needs only its object name.
    QMetaObject::invokeMethod(desk_.widget<QWidget>("dxBarLargeButton_MDP"), "click");
    // Waits, retrying up to Qt Test's default timeout, until every queued answer has been used.
    QTRY_COMPARE(answers.pending(), 0);

    const QString after = storedPassword("DOCTEUR");
    // The stored value changes exactly when the change should be stored.
    QCOMPARE(after != before, stored);
    if (stored) {
        // The password is kept as a hash that verifies against the plain text, not as the plain
        // text.
        QVERIFY(PasswordHash::isHash(after));
        QVERIFY(PasswordHash::verify(newPassword, after));
    }
    // The users dataset is closed again once the change is over.
    QVERIFY(!desk_.module()->IBCTable_USER->isActive());
}

// Another workstation renamed the user: nothing is stored, and the secretary is told.
void TestMainWindow::passwordChangeOfAUserRemovedMeanwhile() {
    desk_.logIn("DOCTEUR", "MEDECIN");
    // Renames the row behind the window's back, so the logged-in name DOCTEUR no longer matches
    // any user.
    VERIFY_SQL(desk_.sql(), "UPDATE TB_UTILISATEURS SET NOM_UTILISATEUR = 'DOC2' "
                            "WHERE NOM_UTILISATEUR = 'DOCTEUR'");
    const QString before = storedPassword("DOC2");
    ModalAnswerer answers;
    // Both boxes are accepted with the same text, so the change reaches the store step; the queued
    // OK then answers the third box.
    for (int entry = 0; entry < 2; ++entry)
        answers.act([](QWidget* modal) {
            auto* dialog = qobject_cast<QInputDialog*>(modal);
            QVERIFY(dialog);
            dialog->setTextValue("nouveau");
            dialog->accept();
        });
    answers.answer("OK");
    QMetaObject::invokeMethod(desk_.widget<QWidget>("dxBarLargeButton_MDP"), "click");
    QTRY_COMPARE(answers.pending(), 0);
    // seen() index 2 is that third box, the message naming the missing user.
    QCOMPARE(answers.seen().value(2),
             QString("Vireon|L'utilisateur DOCTEUR est introuvable : le mot de passe n'a pas été "
                     "changé."));
    // The renamed user's password is left as it was.
    QCOMPARE(storedPassword("DOC2"), before);
}

// Without a profile the role rules cannot apply: the failure is shown and the session ends
// before any page or command is offered.
void TestMainWindow::activationStopsWithoutAProfile() {
    // Obtains the window before the schema is changed, so the failure comes only from the login
    // that follows.
    desk_.window();
    // The user list's views name the column too, and so do the access journal's writer and
    // the profiles' trigger.
    VERIFY_SQL(desk_.sql(), "DROP VIEW V_MON_COMPTE");
    VERIFY_SQL(desk_.sql(), "DROP VIEW V_UTILISATEURS");
    VERIFY_SQL(desk_.sql(), "DROP TRIGGER TB_PROFIL_TRACE");
    // Replaces the procedure's body with an empty one while keeping its parameter list.
    VERIFY_SQL(desk_.sql(),
               "ALTER PROCEDURE P_JOURNAL_ECRIRE (NATURE VARCHAR(16), TABLE_NOM VARCHAR(31), "
               "CLE VARCHAR(100), CODE_PATIENT VARCHAR(9), DETAIL VARCHAR(4000), SURVENU "
               "TIMESTAMP) AS BEGIN END");
    // With the column renamed, reading the user's profile fails during login.
    VERIFY_SQL(desk_.sql(), "ALTER TABLE TB_PROFIL ALTER NOM_PROFIL TO NOM_PROFIL_ANCIEN");
    ModalAnswerer answers;
    answers.answer("OK");
    desk_.logIn("DOCTEUR", "MEDECIN");
    QCOMPARE(answers.pending(), 0);
    QVERIFY2(answers.seen().value(0).startsWith(
                 "Vireon|Le profil de l'utilisateur DOCTEUR n'a pas pu être lu : "),
             qPrintable(answers.seen().value(0)));
    // A single box: the session ends without offering anything else.
    QCOMPARE(answers.seen().size(), 1);
    // The failure ends the program once, and the window is neither shown nor the patient data
    // opened.
    QCOMPARE(quits_, 1);
    QVERIFY(!desk_.window()->isVisible());
    QVERIFY(!desk_.module()->IBCTable_Patient->isActive());
}

void TestMainWindow::activationStopsOnAnotherStructure_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("says");
    // For a latest version N, the older row sets the stored version to N-1 and expects "est en
    // version N-1 ; ... la version N".
    const int latest = PracticeSchema::latestVersion();
    QTest::newRow("older database")
        << QStringLiteral("UPDATE TB_VERSION_SCHEMA SET VERSION = %1 WHERE VERSION = %2")
               .arg(latest - 1)
               .arg(latest)
        << QStringLiteral("est en version %1 ; ce programme attend la version %2")
               .arg(latest - 1)
               .arg(latest);
    // The newer row adds N+1 next to N, and the message names N+1: the newer version is the one
    // reported.
    QTest::newRow("newer database")
        << QStringLiteral("INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (%1)").arg(latest + 1)
        << QStringLiteral("est en version %1, plus récente que ce programme").arg(latest + 1);
}

// A database of another version ends the session at once, with what is to be done.
void TestMainWindow::activationStopsOnAnotherStructure() {
    QFETCH(QString, change);
    QFETCH(QString, says);
    // The window exists before the version table changes, so only the login meets the other
    // version.
    desk_.window();
    VERIFY_SQL(desk_.sql(), change);
    ModalAnswerer answers;
    answers.answer("OK");
    desk_.logIn("DOCTEUR", "MEDECIN");
    QCOMPARE(answers.pending(), 0);
    QCOMPARE(answers.seen().size(), 1);
    QVERIFY2(answers.seen().value(0).contains(says) &&
                 answers.seen().value(0).endsWith("Vireon va se fermer."),
             qPrintable(answers.seen().value(0)));
    // The version check ends the program once and the patient dataset is never opened.
    QCOMPARE(quits_, 1);
    QVERIFY(!desk_.module()->IBCTable_Patient->isActive());
}

void TestMainWindow::connectionDialogChangesOnlyTheStore() {
    desk_.logIn("ADMINISTRATEUR", "ADMINISTRATEUR");
    ModalAnswerer answers;
    answers.act([](QWidget* modal) {
        // Selects all first so typing replaces the address instead of adding to it.
        auto* address = modal->findChild<QLineEdit*>("RzMaskEdit_IP");
        QVERIFY(address);
        address->selectAll();
        QTest::keyClicks(address, "127.0.0.1");
        // Accepting the dialog with its OK button saves the new settings.
        ModalAnswerer::click(modal, "RzButton_OK");
    });
    QMetaObject::invokeMethod(desk_.widget<QWidget>("dxBarButton_connexion"), "click");
    QTRY_COMPARE(answers.pending(), 0);
    // The first box seen is the connection dialog itself, recorded under its title.
    QCOMPARE(answers.seen().value(0).section('|', 0, 0), QString("Votre connexion à la BD"));
    // The dialog's choices are kept in QSettings under organisation and application "Vireon".
    QSettings settings("Vireon", "Vireon");
    QCOMPARE(settings.value("connexion").toString(), QString("Distante"));
    QCOMPARE(settings.value("Chemin").toString(), QString("bd_Vireon"));
    // The live connection stays open on the fixture's database: the dialog changed the stored
    // settings only.
    QVERIFY(desk_.module()->con_vireon->isOpen());
    QCOMPARE(desk_.module()->con_vireon->database(), desk_.database().path());
}

void TestMainWindow::aboutBox() {
    desk_.logIn("DOCTEUR", "MEDECIN");
    ModalAnswerer answers;
    answers.answer("OK");
    QMetaObject::invokeMethod(desk_.widget<QWidget>("dxBarButton_About"), "click");
    // The about box is a message box titled "A propos", closed by the queued OK.
    QCOMPARE(answers.seen().value(0).section('|', 0, 0), QString("A propos"));
    QVERIFY(answers.seen().value(0).contains("Version 2.0"));
    QVERIFY(answers.seen().value(0).contains("GESTION D'UN CABINET MEDICAL"));
}

// The administrator learns at login that the nightly backup has not been proved lately.
void TestMainWindow::backupWarning_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profil");
    // Days before the fixed clock of the last proved backup; -1 inserts no backup row at all.
    QTest::addColumn<int>("daysAgo"); // the last proved backup; -1 for none
    QTest::addColumn<QString>("warning");
    QTest::newRow("none ever") << "ADMINISTRATEUR"
                               << "ADMINISTRATEUR" << -1 << "aucune sauvegarde vérifiée";
    // A backup one day old raises no warning, while three days gives "il y a 3 jours".
    QTest::newRow("last night") << "ADMINISTRATEUR"
                                << "ADMINISTRATEUR" << 1 << "";
    QTest::newRow("three days ago") << "ADMINISTRATEUR"
                                    << "ADMINISTRATEUR" << 3 << "il y a 3 jours";
    // The doctor sees no warning even with no backup ever proved.
    QTest::newRow("not for the doctor") << "DOCTEUR"
                                        << "MEDECIN" << -1 << "";
}

void TestMainWindow::backupWarning() {
    QFETCH(QString, user);
    QFETCH(QString, profil);
    QFETCH(int, daysAgo);
    QFETCH(QString, warning);
    // A fixed clock makes the day differences exact whatever day the tests run.
    const QDateTime now(QDate(2026, 12, 13), QTime(9, 0));
    Clock::set(now);
    if (daysAgo >= 0)
        VERIFY_SQL(desk_.sql(),
                   "INSERT INTO TB_SAUVEGARDE (CODE_SAUVEGARDE, DATE_SAUVEGARDE, FICHIER) VALUES "
                   "(1, :d, '/srv/sauvegardes/vireon.fbk')",
                   {"d", now.addDays(-daysAgo)});
    desk_.logIn(user, profil);
    auto* label = desk_.widget<QLabel>("lblSauvegarde");
    // The label is visible exactly when a warning is expected.
    QCOMPARE(label->isVisible(), !warning.isEmpty());
    if (!warning.isEmpty())
        QVERIFY2(label->text().contains(warning), qPrintable(label->text()));
    Clock::reset();
}

// Each doctor logs in as himself: his consultations, prescriptions and appointments are
// written on the shared doctors table's current row, which stands on him.
void TestMainWindow::treatingDoctor_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profil");
    QTest::addColumn<int>("doctor"); // code_medecin after the login
    // DOCTEUR is named on HADDAD's row (code 7), so logging in as him selects that row.
    QTest::newRow("a doctor linked to his row") << "DOCTEUR"
                                                << "MEDECIN" << 7;
    // SECRETAIRE is named on no row, so the first doctor by name is taken: BENALI comes before
    // HADDAD, giving code 9.
    QTest::newRow("a user no doctor names: the first by name") << "SECRETAIRE"
                                                               << "SECRETAIRE" << 9;
}

void TestMainWindow::treatingDoctor() {
    QFETCH(QString, user);
    QFETCH(QString, profil);
    QFETCH(int, doctor);
    // Code 9 is inserted with no user name; code 7 carries DOCTEUR.
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) "
               "VALUES (9, 'BENALI', 'SARA', 'PEDIATRIE')");
    VERIFY_SQL(desk_.sql(),
               "INSERT INTO TB_MEDECIN (CODE_MEDECIN, NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE, "
               "NOM_UTILISATEUR) VALUES (7, 'HADDAD', 'KARIM', 'GENERALISTE', 'DOCTEUR')");
    desk_.logIn(user, profil);
    Tfm_Main* window = desk_.window();
    auto* box = desk_.widget<QComboBox>("rzcbMedecin");
    QCOMPARE(int(window->code_medecin), doctor);
    QCOMPARE(desk_.module()->IBCTable_Medecin->value("CODE_MEDECIN").toInt(), doctor);
    QCOMPARE(box->currentText(), doctor == 7 ? QString("HADDAD KARIM") : QString("BENALI SARA"));
    // The box lists both doctors of the table.
    QCOMPARE(box->count(), 2);

    // Another doctor chosen for the session.
    const int other = box->findText(doctor == 7 ? "BENALI SARA" : "HADDAD KARIM");
    box->setCurrentIndex(other);
    // setCurrentIndex does not send activated, which Qt sends only for user choices, so it is sent
    // by hand to run the window's handler.
    emit box->activated(other);
    // The handler sets code_medecin to the other doctor and moves the doctors table's current row
    // to the same code.
    QCOMPARE(int(window->code_medecin), doctor == 7 ? 9 : 7);
    QCOMPARE(desk_.module()->IBCTable_Medecin->value("CODE_MEDECIN").toInt(),
             int(window->code_medecin));
}

VIREON_TEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
