/*
 * Drives the login dialog TFm_Identifiez_Vous with clicks and keys, as a user would, against the
 * embedded test database FrontDeskFixture sets up, or against a shared or private server where a
 * case needs one. Each test fills the settings store, builds the dialog with create, shows it and
 * waits for activationFinished, then checks the widgets, the store, the connection and the message
 * boxes the ModalAnswerer met. Answers are queued before start, in the order the modal windows
 * will appear, and cleanup requires that every one was used. restart destroys the dialog and
 * closes the users table and the connection but keeps the store, to play the program's next start.
 */
#include "fixture/FrontDesk.h"
#include "fixture/KeyringSession.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/PrivateServer.h"
#include "fixture/SettingsFile.h"
#include "fixture/TestMain.h"

#include "admin/AdminTool.h"
#include "admin/DemoData.h"
#include "app/Startup.h"
#include "common/Clock.h"
#include "common/PasswordHash.h"
#include "db/Sql.h"
#include "startup/TFm_Identifiez_Vous.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>

#include <memory>

namespace {

// Texts of all the entries in order, so a whole list can be compared at once.
QStringList items(const QComboBox* combo) {
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Types text key by key; letters beyond ASCII come as the key event's text, as a French
// keyboard sends them.
void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        // ASCII goes through keyClick's character overload; a letter such as É has no key code
        // there, so it is sent with Key_unknown and carries the character as its text.
        if (c.unicode() < 128)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Answers the connection dialog through its controls: a choice, an address, "Valider".
std::function<void(QWidget*)> connexionAnswer(const char* choice, const QString& address = {}) {
    return [choice, address](QWidget* dialog) {
        auto* radio = dialog->findChild<QRadioButton*>(choice);
        QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
        // An address is typed only when one is given; the local choice needs none.
        if (!address.isEmpty())
            QTest::keyClicks(dialog->findChild<QLineEdit*>("RzMaskEdit_IP"), address);
        QTest::mouseClick(dialog->findChild<QPushButton*>("RzButton_OK"), Qt::LeftButton);
    };
}

} // namespace

// Each test owns a fresh dialog and answerer; the fixture and the configuration directory are
// reset around it in init and cleanup.
class TestLogin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();

    void windowAtCreation();
    void usersListedFirstSelected();
    void rememberedUser_data();
    void rememberedUser();
    void choosingAUser();
    void passwordCheck_data();
    void passwordCheck();
    void storeAfterLocalLogin_data();
    void storeAfterLocalLogin();
    void noUsableConnection_data();
    void noUsableConnection();
    void serverLogin_data();
    void serverLogin();
    void deadServer_data();
    void deadServer();
    void localWorkstation_data();
    void localWorkstation();
    void firstStartOfARemoteWorkstation_data();
    void firstStartOfARemoteWorkstation();
    void rememberedPasswordThroughKeyring();
    void guardedServerLogin_data();
    void guardedServerLogin();
    void passwordTypedWhileTheListIsRead_data();
    void passwordTypedWhileTheListIsRead();

private:
    // A new login dialog reading the store as it is now; its first activation waits.
    void create();
    // Shows it and waits for its first activation to run to its end.
    void activate();
    void start() {
        create();
        activate();
    }
    // The program started again: the store stays, the connection goes.
    void restart();
    // Local mode on the test database's file; keys in extra are added, and replace these two when
    // they repeat.
    void storeLocal(const QVariantMap& extra = {});
    void pickUser(const QString& name);
    void typePasswordAndEnter(const QString& password);

    // Looked up by object name on every call, so the helpers always reach the current dialog,
    // including after restart.
    template <typename T> T* widget(const char* name) { return findWidget<T>(login_.get(), name); }
    QComboBox* users() { return widget<QComboBox>("RzComboBox_User"); }
    QLineEdit* password() { return widget<QLineEdit>("RzEdit_MotdePasse"); }
    QPushButton* ok() { return widget<QPushButton>("BOK"); }
    QString profilPane() { return widget<QLabel>("RzStatusPane_Profil")->text(); }
    QLabel* connectionPane();

    // The embedded database, the data module and the main window every dialog is built on.
    FrontDeskFixture desk_;
    std::unique_ptr<TFm_Identifiez_Vous> login_;
    std::unique_ptr<ModalAnswerer> answerer_;
    // What the dialog's file chooser returns; empty when a test wants no file chosen.
    QString fileToPick_;
    // Counts loggedIn signals, each one a main window that would have opened.
    int mainShown_ = 0;
    // Counts calls to the main window's endApplication, which no longer ends anything.
    int programEnded_ = 0;
};

void TestLogin::initTestCase() {
    keepOffTheDevelopersKeyring();
}

void TestLogin::init() {
    // Removes the store file, so each test starts from nothing unless it fills the store itself.
    QDir(configDir()).removeRecursively();
    // The login opens the data module's connection.
    desk_.setUp(TestDatabase::Embedded, FrontDeskFixture::LeftClosed);
    // Quitting only counts, so a "Oui" to the quit question ends no test run.
    desk_.window()->endApplication = [this] { ++programEnded_; };
    answerer_ = std::make_unique<ModalAnswerer>();
    fileToPick_.clear();
    mainShown_ = 0;
    programEnded_ = 0;
}

void TestLogin::cleanup() {
    // Tests that point the default port at a private server would otherwise leave it on a port
    // that later tests cannot reach.
    db::Connection::setDefaultPort(3050);
    // An answer still queued means an expected box never appeared.
    QCOMPARE(answerer_->pending(), 0);
    // The dialog goes before the answerer and the fixture whose module and window it uses.
    login_.reset();
    answerer_.reset();
    desk_.tearDown();
}

void TestLogin::create() {
    // The previous dialog is destroyed before the new one is built on the same module.
    login_.reset();
    login_ = std::make_unique<TFm_Identifiez_Vous>(desk_.module());
    linkLoginToMainWindow(login_.get(), desk_.window());
    // mainShown_ is a member, so the count goes on across restart.
    connect(login_.get(), &TFm_Identifiez_Vous::loggedIn, this, [this] { ++mainShown_; });
    // The file chooser returns fileToPick_ instead of opening a dialog.
    login_->chooseDatabaseFile = [this] { return fileToPick_; };
}

void TestLogin::activate() {
    // The spy exists before show, so an activation that finishes during show is not missed.
    QSignalSpy finished(login_.get(), &TFm_Identifiez_Vous::activationFinished);
    login_->show();
    // Up to sixty seconds, for the connection to open and the users to be listed.
    QVERIFY(finished.wait(60000));
}

void TestLogin::restart() {
    // The dialog goes first, then the users table before the connection it reads through; the
    // store is left as the login wrote it.
    login_.reset();
    desk_.module()->IBCTable_USER->close();
    desk_.module()->con_vireon->close();
    start();
}

void TestLogin::storeLocal(const QVariantMap& extra) {
    QVariantMap values{{"connexion", "Locale"}, {"Chemin", desk_.database().path()}};
    values.insert(extra);
    fillStore(values);
}

// Picks through the popup with the mouse, so the dialog sees the list close as it would for a
// user; choosingAUser relies on what closing does.
void TestLogin::pickUser(const QString& name) {
    QComboBox* combo = users();
    const int index = combo->findText(name);
    QVERIFY2(index >= 0, qPrintable(name));
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    // The popup opens and closes asynchronously, hence QTRY_VERIFY.
    QTRY_VERIFY(view->isVisible());
    const QRect item = view->visualRect(view->model()->index(index, 0));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, item.center());
    QTRY_VERIFY(!view->isVisible());
    QCOMPARE(combo->currentText(), name);
}

void TestLogin::typePasswordAndEnter(const QString& text) {
    // Keys go to the password field itself, not to whatever holds the focus.
    typeText(password(), text);
    QTest::keyClick(password(), Qt::Key_Return);
}

QLabel* TestLogin::connectionPane() {
    // The main window's pane; a bare one stands in when that window has none yet.
    auto* pane = desk_.window()->findChild<QLabel*>("RzStatusPane_con");
    if (!pane) {
        pane = new QLabel(desk_.window());
        pane->setObjectName("RzStatusPane_con");
    }
    return pane;
}

// --- tests -----------------------------------------------------------------------------

void TestLogin::windowAtCreation() {
    // Built but not shown: no activation has run.
    create();
    QCOMPARE(login_->windowTitle(), QString("Identification"));
    QStringList labels;
    for (auto* label : login_->findChildren<QLabel*>())
        labels << label->text();
    QVERIFY(labels.contains("Bienvenue !"));
    QVERIFY(labels.contains("Choisissez un utilisateur et saisissez son mot de passe. "));
    // The design-time entry is all the list holds before activation reads the users.
    QCOMPARE(items(users()), QStringList{"<UTILISATEUR>"});
    QVERIFY(!users()->isEditable());
    QCOMPARE(password()->echoMode(), QLineEdit::Password);
    QVERIFY(ok()->isDefault());
    QVERIFY(!ok()->isEnabled());
    QCOMPARE(widget<QPushButton>("BitBtn1")->text(), QString("&Fermer"));
    QVERIFY(widget<QCheckBox>("RzCheckBox_Memo")->isChecked());
    QCOMPARE(profilPane(), QString("Profil"));
    // Creation made the store's values; nothing has touched the database yet.
    QCOMPARE(storeContents().size(), 7);
    // Creation alone opens no connection.
    QVERIFY(!desk_.module()->con_vireon->isOpen());
}

void TestLogin::usersListedFirstSelected() {
    // Upper, lower and accented names, to check the list's order.
    desk_.addUser("SECRETAIRE", "secretaire", "SECRETAIRE");
    desk_.addUser("ÉLODIE", "elodie", "ASSISTANT");
    desk_.addUser("DOCTEUR", "docteur", "MEDECIN");
    desk_.addUser("bernard", "bernard", "CONSULTANT");
    // With MEMORISER at 0 the remembered user is ignored and the first entry is selected.
    storeLocal({{"MEMORISER", 0}, {"UTILISATEUR", "DOCTEUR"}, {"PROFIL", "MEDECIN"}});
    start();

    QCOMPARE(items(users()),
             (QStringList{"ADMINISTRATEUR", "bernard", "DOCTEUR", "ÉLODIE", "SECRETAIRE"}));
    QCOMPARE(users()->currentText(), QString("ADMINISTRATEUR"));
    QCOMPARE(password()->text(), QString());
    // When nothing is remembered the pane shows "Profil : " before the profile; a remembered
    // profile shows bare, as rememberedUser checks.
    QCOMPARE(profilPane(), QString("Profil : ADMINISTRATEUR"));
    QVERIFY(!ok()->isEnabled());
    QCOMPARE(login_->focusWidget(), password());
    QCOMPARE(login_->minimumSize(), login_->maximumSize()); // fixed size
    QCOMPARE(login_->cc, QString("Locale"));
    // A local login records the machine's own address, not one typed by the user.
    QCOMPARE(login_->adresse_IP, TFm_Identifiez_Vous::AdresseLocale());
    QCOMPARE(login_->chemin_bd, desk_.database().path());
    // A local file opens in this process, without a server.
    QCOMPARE(desk_.module()->con_vireon->server(), QString());
    QVERIFY(desk_.module()->con_vireon->isOpen());
}

void TestLogin::rememberedUser_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("rememberedProfil");
    QTest::addColumn<bool>("inList");

    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN" << true;
    // The pane shows what was remembered; the login takes the profile the user has now.
    QTest::newRow("profile changed since") << "DOCTEUR"
                                           << "SECRETAIRE" << true;
    QTest::newRow("user gone") << "ANCIEN"
                               << "MEDECIN" << false;
}

void TestLogin::rememberedUser() {
    QFETCH(QString, user);
    QFETCH(QString, rememberedProfil);
    QFETCH(bool, inList);
    desk_.addUser("DOCTEUR", "docteur", "MEDECIN");
    storeLocal({{"MEMORISER", 1}, {"UTILISATEUR", user}, {"PROFIL", rememberedProfil}});
    // Built without activation, so MDP can be set before activation fills the password field from
    // it.
    create();
    // At creation the dialog already holds the user and profile from the store.
    QCOMPARE(login_->userName(), user);
    QCOMPARE(login_->profil(), rememberedProfil);
    QVERIFY(login_->Memorise);
    // What the keyring gives back for a remembered user (the keyring test does it for real).
    login_->MDP = "docteur";
    activate();

    QCOMPARE(profilPane(), rememberedProfil);
    QCOMPARE(password()->text(), QString("docteur"));
    // A user no longer in the list leaves nothing selected and OK disabled, even with a password
    // in the field.
    if (!inList) {
        QCOMPARE(users()->currentIndex(), -1);
        QVERIFY(!ok()->isEnabled());
        return;
    }
    QCOMPARE(users()->currentText(), user);
    QVERIFY(ok()->isEnabled());

    // OK logs in at once: no message box, one main window.
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE(answerer_->seen(), QStringList());
    QCOMPARE(mainShown_, 1);
    QCOMPARE(login_->userName(), QString("DOCTEUR"));
    // MEDECIN in every case, including where the store remembered SECRETAIRE: the profile is read
    // from the database at login.
    QCOMPARE(login_->profil(), QString("MEDECIN"));
}

void TestLogin::choosingAUser() {
    desk_.addUser("DOCTEUR", "docteur", "MEDECIN");
    storeLocal({{"MEMORISER", 1}, {"UTILISATEUR", "ADMINISTRATEUR"}});
    create();
    // The administrator's password, so OK starts enabled.
    login_->MDP = "admin";
    activate();
    QVERIFY(ok()->isEnabled());

    pickUser("DOCTEUR");
    QCOMPARE(profilPane(), QString("Profil : MEDECIN"));
    // Closing the list empties the password, so that one user's password never serves
    // another, and closes the users table.
    QCOMPARE(password()->text(), QString());
    QVERIFY(!ok()->isEnabled());
    QCOMPARE(login_->focusWidget(), password());
    // Closing the list also closed the users table.
    QVERIFY(!desk_.module()->IBCTable_USER->isActive());

    // Typing makes OK available, emptying takes it away.
    QTest::keyClicks(password(), "d");
    QVERIFY(ok()->isEnabled());
    // Emptying the field disables OK again.
    QTest::keyClick(password(), Qt::Key_Backspace);
    QVERIFY(!ok()->isEnabled());

    // Enter in the list goes to the password box and logs nobody in.
    QTest::keyClicks(password(), "docteur");
    users()->setFocus();
    // Return in the list moves the focus to the password field instead of submitting.
    QTest::keyClick(users(), Qt::Key_Return);
    QCOMPARE(login_->focusWidget(), password());
    QCOMPARE(mainShown_, 0);

    // Escape does not close the program's first window.
    QTest::keyClick(password(), Qt::Key_Escape);
    QVERIFY(login_->isVisible());
}

void TestLogin::passwordCheck_data() {
    // Each row stores the same text, plainly or as its hash, and types a variant of it.
    QTest::addColumn<QString>("stored"); // plain text as an older database holds it
    QTest::addColumn<bool>("hashed");    // or its hash, as ours does
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("hash, right") << "Sésame 42" << true << "Sésame 42" << true;
    QTest::newRow("hash, wrong") << "Sésame 42" << true << "Sesame 42" << false;
    QTest::newRow("hash, case differs") << "Sésame 42" << true << "sésame 42" << false;
    QTest::newRow("plain, right") << "Sésame 42" << false << "Sésame 42" << true;
    QTest::newRow("plain, case differs") << "Sésame 42" << false << "SÉSAME 42" << false;
    QTest::newRow("plain, prefix") << "Sésame 42" << false << "Sésame" << false;
    QTest::newRow("plain, trailing blank") << "Sésame 42" << false << "Sésame 42 " << false;
    // Typing the stored hash itself is no password.
    QTest::newRow("hash typed as such") << "Sésame 42" << true << "=hash" << false;
}

void TestLogin::passwordCheck() {
    QFETCH(QString, stored);
    QFETCH(bool, hashed);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);

    // A separate connection, so the user row is written and the stored MDP read back without going
    // through the dialog.
    auto connection = desk_.database().connect("fixture");
    const QString mdp = hashed ? PasswordHash::hash(stored) : stored;
    VERIFY_SQL(connection->handle(),
               "INSERT INTO TB_UTILISATEURS (CODE_UTILISATEUR, NOM_UTILISATEUR, MDP, "
               "CODE_PROFIL) VALUES (40, 'BENOIT', :mdp, 5)",
               {"mdp", mdp});
    // "=hash" is replaced by the stored value itself, hash included.
    if (typed == "=hash")
        typed = mdp;
    storeLocal({{"MEMORISER", 0}});
    start();

    pickUser("BENOIT");
    // A refused password shows one error box, answered here before it appears.
    if (!accepted)
        answerer_->answer("OK");
    typePasswordAndEnter(typed);

    QVariant now;
    // MDP is read after the attempt, to see whether the login rewrote it.
    QVERIFY(db::scalar(connection->handle(),
                       "SELECT MDP FROM TB_UTILISATEURS WHERE CODE_UTILISATEUR = 40", {}, &now));
    if (!accepted) {
        QCOMPARE(answerer_->seen(), QStringList{"Erreur|Mot de passe invalide !"});
        QCOMPARE(password()->text(), QString());
        QVERIFY(!ok()->isEnabled());
        QCOMPARE(login_->focusWidget(), password());
        QCOMPARE(mainShown_, 0);
        // A failed attempt leaves the stored value as it was, plain or hashed.
        QCOMPARE(now.toString(), mdp);
        // And the user may try again.
        typePasswordAndEnter(stored);
        QCOMPARE(mainShown_, 1);
        return;
    }
    QCOMPARE(answerer_->seen(), QStringList());
    QCOMPARE(mainShown_, 1);
    QCOMPARE(login_->userName(), QString("BENOIT"));
    QCOMPARE(login_->profil(), QString("SECRETAIRE"));
    // An older row leaves the clear text behind at its first login.
    QVERIFY2(PasswordHash::isHash(now.toString()), qPrintable(now.toString()));
    // The hash now stored still checks against the original text.
    QVERIFY(PasswordHash::verify(stored, now.toString()));
}

void TestLogin::storeAfterLocalLogin_data() {
    QTest::addColumn<bool>("remember");
    QTest::addColumn<QVariantMap>("expected");
    // "<path>" is replaced by the test database's path in the test; PASSWORD stays empty in both
    // cases.
    const QVariantMap connection{{"Chemin", "<path>"},
                                 {"connexion", "Locale"},
                                 {"adresse IP", TFm_Identifiez_Vous::AdresseLocale()},
                                 {"PASSWORD", ""}};
    QVariantMap remembered = connection;
    // Store values come back as strings: MEMORISER is "1", not 1.
    remembered.insert({{"UTILISATEUR", "DOCTEUR"}, {"PROFIL", "MEDECIN"}, {"MEMORISER", "1"}});
    QTest::newRow("remembered") << true << remembered;
    // The profile remembered earlier stays.
    QVariantMap forgotten = connection;
    forgotten.insert({{"UTILISATEUR", ""}, {"PROFIL", "SECRETAIRE"}, {"MEMORISER", "0"}});
    QTest::newRow("forgotten") << false << forgotten;
}

void TestLogin::storeAfterLocalLogin() {
    QFETCH(bool, remember);
    QFETCH(QVariantMap, expected);
    expected["Chemin"] = desk_.database().path();
    desk_.addUser("DOCTEUR", "docteur", "MEDECIN");
    storeLocal({{"MEMORISER", 0}, {"PROFIL", "SECRETAIRE"}, {"adresse IP", "10.0.0.9"}});
    start();

    pickUser("DOCTEUR");
    auto* memo = widget<QCheckBox>("RzCheckBox_Memo");
    // Clicked near the left edge, on the box, to untick it.
    if (!remember)
        QTest::mouseClick(memo, Qt::LeftButton, {}, QPoint(6, memo->height() / 2));
    QCOMPARE(memo->isChecked(), remember);
    // Taken before the login, so the login's text lands in a label the test holds.
    QLabel* pane = connectionPane();
    typePasswordAndEnter("docteur");

    QCOMPARE(mainShown_, 1);
    QCOMPARE(storeContents(), expected);
    // A copy out of the server's reach: the file opens in this process.
    QCOMPARE(pane->text(), QString("Connexion : Locale (fichier)"));
    // After the login the list shows the user only when he is remembered.
    QCOMPARE(users()->currentText(), remember ? QString("DOCTEUR") : QString());
    QCOMPARE(login_->userName(), QString("DOCTEUR"));
    QCOMPARE(login_->profil(), QString("MEDECIN"));
    QVariant labelled;
    // The workstation row of this session now names the user who logged in.
    QVERIFY(db::scalar(desk_.sql(),
                       "SELECT UTILISATEUR FROM TB_INFO_PC "
                       "WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                       {}, &labelled));
    QCOMPARE(labelled.toString(), QString("DOCTEUR"));

    // The next start.
    restart();
    if (remember) {
        QCOMPARE(users()->currentText(), QString("DOCTEUR"));
        // A remembered profile shows bare; with nothing remembered the pane shows "Profil : " and
        // the first user's profile.
        QCOMPARE(profilPane(), QString("MEDECIN"));
    } else {
        QCOMPARE(users()->currentText(), QString("ADMINISTRATEUR"));
        QCOMPARE(profilPane(), QString("Profil : ADMINISTRATEUR"));
    }
    // No keyring here: the password is never remembered anywhere else.
    QCOMPARE(password()->text(), QString());
    QVERIFY(!ok()->isEnabled());
}

void TestLogin::noUsableConnection_data() {
    QTest::addColumn<QVariantMap>("store");
    QTest::addColumn<bool>("pickFile");

    // No store at all: the dialog must ask how to connect.
    QTest::newRow("first start") << QVariantMap{} << true;
    QTest::newRow("local file gone")
        << QVariantMap{{"connexion", "Locale"}, {"Chemin", "/nonexistent/vireon.fdb"}} << true;
    QTest::newRow("local file gone, no file picked")
        << QVariantMap{{"connexion", "Locale"}, {"Chemin", "/nonexistent/vireon.fdb"}} << false;
}

void TestLogin::noUsableConnection() {
    QFETCH(QVariantMap, store);
    QFETCH(bool, pickFile);
    fillStore(store);
    // Empty when the chooser should come back with nothing.
    fileToPick_ = pickFile ? desk_.database().path() : QString();
    // The connection dialog is answered with the local choice.
    answerer_->act(connexionAnswer("RzRadioGroup1_Locale"));
    if (!pickFile)
        answerer_->answer("OK");
    start();

    const QStringList seen = answerer_->seen();
    // The connection dialog is always the first modal window here.
    QVERIFY2(seen.value(0).startsWith("Votre connexion à la BD|"), qPrintable(seen.join('\n')));
    QCOMPARE(login_->cc, QString("Locale"));
    // A local choice made in the connection dialog leaves the address empty, unlike a local login
    // from the store.
    QCOMPARE(login_->adresse_IP, QString());
    if (!pickFile) {
        // Nothing to open: the users table says why, and nobody can log in.
        QCOMPARE(seen.size(), 2);
        QCOMPARE(seen.at(1), QString("Vireon|Le fichier de la base de données "
                                     "« /nonexistent/vireon.fdb » est introuvable ou "
                                     "inaccessible."));
        QCOMPARE(users()->count(), 0);
        QVERIFY(!ok()->isEnabled());
        return;
    }
    // With a file chosen, the connection dialog is the only modal window.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(login_->chemin_bd, desk_.database().path());
    QCOMPARE(items(users()), QStringList{"ADMINISTRATEUR"});

    // The file chosen is the one remembered for the next start.
    QLabel* pane = connectionPane();
    // The fixture's administrator password.
    typePasswordAndEnter("admin");
    QCOMPARE(mainShown_, 1);
    QCOMPARE(pane->text(), QString("Connexion : Locale (fichier)"));
    // The chosen file, not the vanished path, is what the store keeps.
    QCOMPARE(storeContents().value("Chemin").toString(), desk_.database().path());
    QCOMPARE(storeContents().value("connexion").toString(), QString("Locale"));
}

void TestLogin::serverLogin_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("mode");
    // A workstation set up as remote stays remote, its own loopback address included: it
    // never takes the served database into its own process at the next start.
    QTest::newRow("loopback") << "127.0.0.1"
                              << "Distante";
    QTest::newRow("loopback with port") << "127.0.0.1/3050"
                                        << "Distante";
}

void TestLogin::serverLogin() {
    QFETCH(QString, address);
    QFETCH(QString, mode);
    // A database reached through a running server, shared with the other connection below.
    TestDatabase shared(TestDatabase::Server);
    QVERIFY(shared.isValid());
    // Another workstation on the same database: its row must keep its own user.
    auto other = shared.connect("other");
    QVERIFY(other->isOpen());
    // The address is stored with or without a port suffix, as the data row gives it.
    fillStore({{"connexion", "Distante"},
               {"adresse IP", address},
               {"Chemin", shared.path()},
               {"MEMORISER", 0}});
    start();
    // The connection uses the stored address as it stands, suffix included.
    QCOMPARE(desk_.module()->con_vireon->server(), address);
    QVERIFY(desk_.module()->con_vireon->isOpen());
    QCOMPARE(users()->currentText(), QString("ADMINISTRATEUR"));

    QLabel* pane = connectionPane();
    typePasswordAndEnter("admin");
    QCOMPARE(answerer_->seen(), QStringList());
    QCOMPARE(mainShown_, 1);

    QVariant labelled;
    QVERIFY(db::scalar(desk_.sql(),
                       "SELECT UTILISATEUR FROM TB_INFO_PC "
                       "WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                       {}, &labelled));
    // This session's row is labelled with the user who logged in.
    QCOMPARE(labelled.toString(), QString("ADMINISTRATEUR"));
    QVariant othersRow;
    QVERIFY(db::scalar(other->handle(),
                       "SELECT COALESCE(UTILISATEUR, '<none>') FROM TB_INFO_PC "
                       "WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                       {}, &othersRow));
    // The other connection's row is left without a user.
    QCOMPARE(othersRow.toString(), QString("<none>"));

    // A remote login shows the mode without a local qualifier.
    QCOMPARE(pane->text(), "Connexion : " + mode);
    const QVariantMap store = storeContents();
    QCOMPARE(store.value("connexion").toString(), mode);
    QCOMPARE(store.value("adresse IP").toString(), address);
    QCOMPARE(store.value("Chemin").toString(), shared.path());

    // Before the copy goes, this workstation leaves it.
    login_.reset();
    desk_.module()->IBCTable_USER->close();
    desk_.module()->con_vireon->close();
}

void TestLogin::deadServer_data() {
    // redefine answers the question about the connection's settings; quit answers the question
    // about quitting, which only comes after a "Non".
    QTest::addColumn<QString>("redefine");
    QTest::addColumn<QString>("quit");
    QTest::newRow("keep, stay") << "Non"
                                << "Non";
    QTest::newRow("keep, quit") << "Non"
                                << "Oui";
    QTest::newRow("redefine as local") << "Oui"
                                       << "";
}

void TestLogin::deadServer() {
    QFETCH(QString, redefine);
    QFETCH(QString, quit);
    // Loopback on a port nobody listens on: refused at once.
    const QString address = "127.0.0.1/3999";
    fillStore(
        {{"connexion", "Distante"}, {"adresse IP", address}, {"Chemin", desk_.database().path()}});
    // Used only when the settings are redefined as local.
    fileToPick_ = desk_.database().path();
    // The first box says the server does not answer.
    answerer_->answer("OK");
    answerer_->answer(redefine);
    if (redefine == "Oui") {
        // The connection dialog reopens and is answered with the local choice, which then uses
        // fileToPick_.
        answerer_->act(connexionAnswer("RzRadioGroup1_Locale"));
    } else {
        answerer_->answer(quit);
        if (quit == "Non")
            answerer_->answer("OK");
    }
    start();

    const QStringList seen = answerer_->seen();
    QCOMPARE(seen.mid(0, 2),
             (QStringList{"Vireon|Le poste [" + address + "] ne répond pas",
                          "Confirmer|Voulez-vous redéfinir les paramètres de votre connexion"}));
    if (redefine == "Oui") {
        QCOMPARE(seen.size(), 3);
        QVERIFY(seen.at(2).startsWith("Votre connexion à la BD|"));
        // Redefined as local, the connection opens in this process, with no server.
        QCOMPARE(desk_.module()->con_vireon->server(), QString());
        QCOMPARE(items(users()), QStringList{"ADMINISTRATEUR"});
        return;
    }
    QCOMPARE(seen.value(2), QString("Confirmer|Voulez-vous quitter Vireon ?"));
    if (quit == "Oui") {
        // The program ends: nothing more is tried.
        QCOMPARE(programEnded_, 1);
        QCOMPARE(seen.size(), 3);
        // Quitting stops activation before the users are read, so only the design-time entry
        // remains.
        QCOMPARE(items(users()), QStringList{"<UTILISATEUR>"});
        return;
    }
    // Without a connection the users table cannot open, and says why.
    QCOMPARE(programEnded_, 0);
    QCOMPARE(seen.size(), 4);
    // The users table names the unreachable server in its message.
    QCOMPARE(seen.at(3), "Vireon|Le serveur " + address + " ne répond pas.");
    QCOMPARE(users()->count(), 0);
    QVERIFY(!ok()->isEnabled());
    // The dialog stays open, so the user can still quit with Fermer.
    QVERIFY(login_->isVisible());
}

void TestLogin::localWorkstation_data() {
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("pane");
    // "file": a copy the server may open; "alias": the name a private server gives its
    // database; "no server": this machine's port is closed.
    QTest::newRow("file, server answers") << "file"
                                          << "shared"
                                          << "Connexion : Locale (serveur)";
    QTest::newRow("alias, server answers") << "alias"
                                           << "private"
                                           << "Connexion : Locale (serveur)";
    QTest::newRow("file, no server") << "file"
                                     << "none"
                                     << "Connexion : Locale (fichier)";
}

void TestLogin::localWorkstation() {
    QFETCH(QString, database);
    QFETCH(QString, server);
    QFETCH(QString, pane);
    // A database file a server can open; its parameters also give the login used below.
    TestDatabase file(TestDatabase::Server);
    QVERIFY(file.isValid());
    std::unique_ptr<PrivateServer> own;
    // A private server, killed at once in the "none" case so its port is closed; the default port
    // follows it either way.
    if (server == "private" || server == "none") {
        own = std::make_unique<PrivateServer>();
        QVERIFY2(own->isValid(), qPrintable(own->error()));
        if (server == "none")
            own->kill();
        db::Connection::setDefaultPort(own->port());
    }
    // The alias is stored as given, not as a path.
    const QString chemin = database == "alias" ? QStringLiteral("bd_Vireon") : file.path();
    fillStore({{"connexion", "Locale"}, {"Chemin", chemin}, {"MEMORISER", 0}});
    start();
    QCOMPARE(answerer_->seen(), QStringList());
    // The local workstation connects without a single modal window, whichever way it reached the
    // database.
    QVERIFY(desk_.module()->con_vireon->isOpen());

    // Another workstation opens the same database meanwhile, through the server.
    if (server != "none") {
        db::Connection other("other");
        // The private server's address, or the loopback address for the shared server.
        other.setServer(server == "private" ? own->server() : QStringLiteral("127.0.0.1"));
        other.setDatabase(database == "alias" ? QStringLiteral("bd_Vireon") : file.path());
        other.setLogin(file.params().user, file.params().password);
        QVERIFY2(other.open(), qPrintable(other.lastError()));
    }

    QLabel* shown = connectionPane();
    // The fixture's administrator password.
    typePasswordAndEnter("admin");
    QCOMPARE(mainShown_, 1);
    // The pane tells whether the local database was reached through a server or opened as a file.
    QCOMPARE(shown->text(), pane);
    const QVariantMap store = storeContents();
    QCOMPARE(store.value("connexion").toString(), QString("Locale"));
    // The store keeps the alias or path as given.
    QCOMPARE(store.value("Chemin").toString(), chemin);

    login_.reset();
    desk_.module()->IBCTable_USER->close();
    desk_.module()->con_vireon->close();
}

void TestLogin::firstStartOfARemoteWorkstation_data() {
    QTest::addColumn<bool>("databaseThere");
    QTest::newRow("the server has the practice database") << true;
    QTest::newRow("the server has no practice database") << false;
}

void TestLogin::firstStartOfARemoteWorkstation() {
    QFETCH(bool, databaseThere);
    // The practice's server, as the set-up leaves it: the alias bd_Vireon; workstations
    // name it by its address alone.
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    // Without its alias file the server has no practice database to open.
    if (!databaseThere)
        QVERIFY(QFile::remove(server.aliasFile()));
    // Workstations give only an address, so the port comes from the default.
    db::Connection::setDefaultPort(server.port());

    // The remote choice with the address alone; the dialog then names the database bd_Vireon.
    answerer_->act(connexionAnswer("RzRadioGroup1_Distante", "127.0.0.1"));
    if (!databaseThere)
        answerer_->answer("OK");
    start();

    const QVariantMap setUp{
        {"connexion", "Distante"}, {"Chemin", "bd_Vireon"}, {"adresse IP", "127.0.0.1"}};
    QStringList seen = answerer_->seen();
    QVERIFY2(seen.value(0).startsWith("Votre connexion à la BD|"), qPrintable(seen.join('\n')));
    if (!databaseThere) {
        QCOMPARE(seen.mid(1), QStringList{"Vireon|Le poste [127.0.0.1] ne répond pas"});
        QCOMPARE(users()->count(), 1); // the design-time entry only: nobody can log in
        QVERIFY(!ok()->isEnabled());
        // What the connection dialog stored stands for the next start.
        for (auto it = setUp.cbegin(); it != setUp.cend(); ++it)
            QCOMPARE(storeContents().value(it.key()).toString(), it.value().toString());
        return;
    }
    // With the database there, the connection dialog is the only modal window.
    QCOMPARE(seen.size(), 1);
    QCOMPARE(desk_.module()->con_vireon->database(), QString("bd_Vireon"));
    QCOMPARE(items(users()), QStringList{"ADMINISTRATEUR"});
    QLabel* pane = connectionPane();
    typePasswordAndEnter("admin");
    QCOMPARE(mainShown_, 1);
    QCOMPARE(pane->text(), QString("Connexion : Distante"));
    QVariantMap expected = setUp;
    expected.insert({{"UTILISATEUR", "ADMINISTRATEUR"},
                     {"PASSWORD", ""},
                     {"PROFIL", "ADMINISTRATEUR"},
                     {"MEMORISER", "1"}});
    QCOMPARE(storeContents(), expected);

    // The next start goes straight to the server, without the dialog.
    restart();
    // Still one: the record from the first start, with no modal window at this start.
    QCOMPARE(answerer_->seen().size(), 1);
    QVERIFY(desk_.module()->con_vireon->isOpen());
    QCOMPARE(desk_.module()->con_vireon->server(), QString("127.0.0.1"));
    QCOMPARE(users()->currentText(), QString("ADMINISTRATEUR"));

    login_.reset();
    desk_.module()->IBCTable_USER->close();
    desk_.module()->con_vireon->close();
}

void TestLogin::rememberedPasswordThroughKeyring() {
    if (!insideKeyringSession()) {
        // This very test again, with a private keyring of its own.
        rerunInKeyringSession(this);
        return;
    }

    // MEMORISER 0 in the store, yet the login below remembers the user and password, since the box
    // starts checked.
    storeLocal({{"MEMORISER", 0}});
    start();
    typePasswordAndEnter("admin");
    QCOMPARE(mainShown_, 1);
    // The password is kept out of the store; the restart below finds it in the keyring.
    QCOMPARE(storeContents().value("PASSWORD").toString(), QString());

    restart();
    QCOMPARE(users()->currentText(), QString("ADMINISTRATEUR"));
    // Filled from the keyring, so OK is enabled without typing.
    QCOMPARE(password()->text(), QString("admin"));
    QVERIFY(ok()->isEnabled());
    QTest::mouseClick(ok(), Qt::LeftButton);
    QCOMPARE(answerer_->seen(), QStringList());
    // Two: the count goes on across restart.
    QCOMPARE(mainShown_, 2);
    QCOMPARE(login_->profil(), QString("ADMINISTRATEUR"));
}

void TestLogin::guardedServerLogin_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("role");
    // The role each user should hold once connected, by his profile.
    QTest::newRow("administrator") << "ADMINISTRATEUR"
                                   << "admin" << true << "RDB$ADMIN";
    QTest::newRow("administrator, wrong password") << "ADMINISTRATEUR"
                                                   << "Admin" << false << "RDB$ADMIN";
    QTest::newRow("secretary") << "SECRETAIRE"
                               << "secretaire" << true << "PROFIL_SECRETAIRE";
    QTest::newRow("doctor, wrong password") << "DOCTEUR"
                                            << "secretaire" << false << "PROFIL_MEDECIN";
}

// On a database that guards itself the server checks the password: the workstation lists the
// users through the shared login, then connects as the chosen user in his profile's role, and
// the main window opens on what that role may read.
void TestLogin::guardedServerLogin() {
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    QFETCH(QString, role);
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    // Without the alias file the server has no database, and AdminTool::create builds one.
    QVERIFY(QFile::remove(server.aliasFile()));
    QString error;
    QVERIFY2(AdminTool::create(server.adminParams(), "admin", &error, true), qPrintable(error));
    {
        db::Connection admin("guarded-admin");
        DemoData::Summary loaded;
        QStringList issued;
        QStringList skipped;
        // Open as the server's administrator, load the demo data with the two users' passwords,
        // then guard the database with accounts for them; the first step that fails stops the
        // rest.
        QVERIFY2(AdminTool::openAsServerAdministrator(admin, server.adminParams(), &error) &&
                     DemoData::load(admin.handle(), "secretaire", "docteur", Clock::today(),
                                    &loaded, &error) &&
                     AdminTool::guard(admin, {{"SECRETAIRE", "secretaire"}, {"DOCTEUR", "docteur"}},
                                      &issued, &skipped, &error),
                 qPrintable(error));
    }
    db::Connection::setDefaultPort(server.port());
    fillStore({{"connexion", "Distante"},
               {"adresse IP", "127.0.0.1"},
               {"Chemin", "bd_Vireon"},
               {"MEMORISER", 0}});
    start();
    db::Connection* con = desk_.module()->con_vireon;
    // The data module noticed the database guards itself.
    QVERIFY(desk_.module()->guarded);
    QCOMPARE(items(users()), (QStringList{"ADMINISTRATEUR", "DOCTEUR", "SECRETAIRE"}));
    pickUser(user);

    // The server refuses a wrong password, and the dialog shows the same error box as for a local
    // check.
    if (!accepted) {
        answerer_->answer("OK");
        typePasswordAndEnter(typed);
        QCOMPARE(answerer_->seen(), QStringList{"Erreur|Mot de passe invalide !"});
        QCOMPARE(mainShown_, 0);
        QCOMPARE(password()->text(), QString());
        // Back on the shared login, which may try again.
        QVERIFY(con->isOpen());
        // After a refusal the connection is back on the shared login's user.
        QCOMPARE(con->params().user, QString("VIREON"));
        // The right password for the second try.
        typed = user == "DOCTEUR" ? "docteur" : "admin";
    }
    typePasswordAndEnter(typed);
    QCOMPARE(mainShown_, 1);
    // Once accepted, the connection runs as the chosen user.
    QCOMPARE(con->params().user, user);
    QVariant current;
    QVERIFY(con->scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE", {}, &current, &error));
    // Trimmed before comparing, in case the role comes back padded.
    QCOMPARE(current.toString().trimmed(), role);
    QVariant label;
    QVERIFY(con->scalar("SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = "
                        "RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                        {}, &label, &error));
    QCOMPARE(label.toString(), user);

    // The main window's activation reads the profile and the rights through the user list.
    const int seen = answerer_->seen().size();
    Tfm_Main* main = desk_.window();
    setLoginValues(main, login_->userName(), login_->profil());
    main->show();
    main->FormActivate();
    QCOMPARE(answerer_->seen().size(), seen);
    // The patients table opened under the user's role.
    QVERIFY(desk_.module()->IBCTable_Patient->isActive());

    // His own password, changed from the main window, is his account's.
    if (user == "SECRETAIRE") {
        // Each input dialog the button raises gets the same text and is accepted.
        for (int entry = 0; entry < 2; ++entry)
            answerer_->act([](QWidget* modal) {
                auto* dialog = qobject_cast<QInputDialog*>(modal);
                QVERIFY(dialog);
                dialog->setTextValue("choisi");
                dialog->accept();
            });
        // Clicked through the meta-object, since the button is only found as a QWidget by name.
        QMetaObject::invokeMethod(main->findChild<QWidget*>("dxBarLargeButton_MDP"), "click");
        // The input dialogs are answered asynchronously, hence QTRY.
        QTRY_COMPARE(answerer_->pending(), 0);
        QCOMPARE(answerer_->seen().size(), seen + 2);
        // A fresh connection with the user, a password and his role; it opens only if the server
        // accepts that password.
        auto opens = [&](const QString& password) {
            db::Connection probe("password-" + password);
            probe.setServer(server.server());
            probe.setDatabase("bd_Vireon");
            probe.setLogin(user, password, role);
            return probe.open();
        };
        QVERIFY(opens("choisi"));
        // The password typed at login no longer opens his account.
        QVERIFY(!opens(typed));
        // A reconnection after a lost server logs in with it.
        QCOMPARE(con->params().password, QString("choisi"));
    }

    // The main window is hidden and the dialog destroyed before the users table and the connection
    // close.
    main->hide();
    login_.reset();
    desk_.module()->IBCTable_USER->close();
    con->close();
}

// A user who knows his password types it as soon as the dialog shows, while the connection
// opens and the users are listed: what he typed stays, in the password field.
void TestLogin::passwordTypedWhileTheListIsRead_data() {
    QTest::addColumn<bool>("remembered");
    QTest::newRow("nothing remembered") << false;
    QTest::newRow("a remembered password") << true;
}

void TestLogin::passwordTypedWhileTheListIsRead() {
    QFETCH(bool, remembered);
    // With MEMORISER 1 a remembered password is filled in during activation; it must not replace
    // what was typed.
    storeLocal({{"MEMORISER", remembered ? 1 : 0}});
    create();
    // The spy exists before show, so the count below shows whether activation has run.
    QSignalSpy finished(login_.get(), &TFm_Identifiez_Vous::activationFinished);
    login_->show();
    // Before the activation has run: the keys go where the dialog put the focus.
    QCOMPARE(finished.count(), 0);
    QCOMPARE(login_->focusWidget(), password());
    // Typed into whatever holds the focus, as a user's keys would go.
    QTest::keyClicks(login_->focusWidget(), "secret");
    QVERIFY(finished.wait(60000));
    // What was typed survives the activation, remembered password or not.
    QCOMPARE(password()->text(), QString("secret"));
}

VIREON_TEST_MAIN(TestLogin)
#include "tst_login.moc"
