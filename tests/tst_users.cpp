/*
 * Drives the TfmUSER window through its widgets with a FrontDeskFixture rebuilt for each test,
 * checking both what the window shows and what lands in the tables. Helpers type keystrokes into
 * named boxes so the window's own edit handlers run, pick update profiles by text, and read combo
 * contents. ModalAnswerer queues button answers for the message boxes that pressOk raises and
 * records each box as "title|text". The tests cover OK enabling per tab, adds, updates and deletes
 * with their rollbacks, the rights and assignment grids, and, on a PrivateServer, server accounts
 * that follow the user rows.
 */
#include "fixture/FrontDesk.h"
#include "fixture/ModalAnswerer.h"
#include "fixture/PrivateServer.h"
#include "fixture/TestMain.h"

#include "admin/AdminTool.h"
#include "common/PasswordHash.h"
#include "data/AccessRights.h"
#include "data/DatabaseAccounts.h"
#include "data/UserQueries.h"
#include "db/DataSet.h"
#include "db/DataSetModel.h"
#include "db/Sql.h"
#include "management/TfmUSER.h"
#include "ui/DataGrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QUuid>

namespace {
// Tab indices of RzPageControl_USER, as passed to page().
enum Page { PageAdd = 0, PageDel = 1, PageUpd = 2, PageProfil = 3, PageAttribution = 4 };
} // namespace

// The users window: adding, changing and deleting users, their hashes and assignments, the
// profiles' rights, and the rule that a practice keeps its last administrator.
class TestUsers : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void counts_data();
    void counts();
    void okFollowsThePage_data();
    void okFollowsThePage();
    void addsASecretary();
    void refusesADuplicateName();
    void unknownProfileAddsNothing();
    void failedAssignmentLeavesNoUser();
    void passwordsTypedTwice();
    void adminChangesOnlyItsPassword();
    void deleteRules_data();
    void deleteRules();
    void lastAdministratorKeepsItsProfile();
    void rightsGridShowsEveryAreaAndStoresAChange();
    void assignmentsEditedInPlace();
    void accountsFollowTheUsersOnAGuardedDatabase();

private:
    void openWindow();
    // Tabs are switched directly by index, without clicking a tab header.
    void page(int index) { widget<QTabWidget>("RzPageControl_USER")->setCurrentIndex(index); }
    void typeInto(const char* name, const QString& text);
    void chooseUpdateProfile(const QString& profile);
    bool ok() { return widget<QPushButton>("BtnOK")->isEnabled(); }
    void pressOk() { QTest::mouseClick(widget<QPushButton>("BtnOK"), Qt::LeftButton); }
    // count returns the first value of the query as an int; params bind its named placeholders,
    // such as :c.
    int count(const QString& sql, const QVariantMap& params = {}) {
        return sqlValue(desk_.sql(), sql, params).toInt();
    }
    QStringList listed(const char* box);
    template <typename T> T* widget(const char* name) { return findWidget<T>(window_.get(), name); }

    // desk_ is set up and torn down around every test; window_ is built on desk_'s module, so
    // cleanup destroys the window before the fixture.
    FrontDeskFixture desk_;
    std::unique_ptr<TfmUSER> window_;
};

void TestUsers::init() {
    desk_.setUp();
}

void TestUsers::cleanup() {
    window_.reset();
    desk_.tearDown();
}

void TestUsers::openWindow() {
    window_ = std::make_unique<TfmUSER>(desk_.module());
    window_->show();
    // Waiting for exposure makes sure later key and mouse events reach a shown window.
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));
}

void TestUsers::typeInto(const char* name, const QString& text) {
    QWidget* box = window_->findChild<QWidget*>(name);
    QVERIFY2(box, name);
    // Editable combos take keystrokes through their line edit, so typing goes there and the
    // combo's own text handling runs.
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    box->setFocus();
    // keyClicks sends one key event per character, so handlers that react to each edit, such as
    // the one enabling OK, run as they would for a user.
    QTest::keyClicks(box, text);
}

void TestUsers::chooseUpdateProfile(const QString& profile) {
    auto* box = widget<QComboBox>("RzComboBox_PROFIL_UPDATE");
    // findText returns -1 for a profile that is not listed, and that index clears the selection.
    box->setCurrentIndex(box->findText(profile));
}

QStringList TestUsers::listed(const char* name) {
    auto* box = widget<QComboBox>(name);
    QStringList names;
    for (int i = 0; i < box->count(); ++i)
        names << box->itemText(i);
    return names;
}

void TestUsers::counts_data() {
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<bool>("dropAdministrator");
    QTest::addColumn<QString>("text");
    // Deleting every user, the administrator included, gives the zero case; the seeded
    // administrator alone gives the singular, and one extra user the plural.
    QTest::newRow("none") << QStringList{} << true << "BD Vireon --> 0 utilisateurs";
    QTest::newRow("one") << QStringList{} << false << "BD Vireon --> 1 utilisateur";
    QTest::newRow("two") << QStringList{"AMEL"} << false << "BD Vireon --> 2 utilisateurs";
}

void TestUsers::counts() {
    QFETCH(QStringList, others);
    QFETCH(bool, dropAdministrator);
    QFETCH(QString, text);
    for (const QString& name : others)
        desk_.addUser(name, "pw", "ASSISTANT");
    if (dropAdministrator)
        VERIFY_SQL(desk_.sql(), "DELETE FROM TB_UTILISATEURS");
    openWindow();
    QCOMPARE(widget<QLabel>("RzStatusPane_RECORDCOUNT")->text(), text);
    // The window always opens on the add tab, with OK and Cancel disabled until something is
    // typed.
    QCOMPARE(widget<QTabWidget>("RzPageControl_USER")->currentIndex(), int(PageAdd));
    QVERIFY(!ok());
    QVERIFY(!widget<QPushButton>("BtnCancel")->isEnabled());
}

void TestUsers::okFollowsThePage_data() {
    QTest::addColumn<int>("page");
    QTest::addColumn<QStringList>("boxes"); // name=text, in order
    QTest::addColumn<bool>("enabled");
    QTest::newRow("add, all") << int(PageAdd)
                              << QStringList{"Edit_USER=AMEL", "Edit_PW=x", "Edit_PW_CONFIRM=x",
                                             "RzComboBox_PROFIL=ASSISTANT"}
                              << true;
    QTest::newRow("add, no profile")
        << int(PageAdd) << QStringList{"Edit_USER=AMEL", "Edit_PW=x", "Edit_PW_CONFIRM=x"} << false;
    // A user named ADMIN may change only its password, so its update enables OK without a profile,
    // while any other user needs one.
    QTest::newRow("update ADMIN without profile")
        << int(PageUpd)
        << QStringList{"RzComboBox_USER_UPDATE=ADMIN", "Edit_PW_UPDATE=x",
                       "Edit_PW_UPDATE_CONFIRM=x"}
        << true;
    QTest::newRow("update another without profile")
        << int(PageUpd)
        << QStringList{"RzComboBox_USER_UPDATE=AMEL", "Edit_PW_UPDATE=x",
                       "Edit_PW_UPDATE_CONFIRM=x"}
        << false;
    QTest::newRow("update another with profile")
        << int(PageUpd)
        << QStringList{"RzComboBox_USER_UPDATE=AMEL", "Edit_PW_UPDATE=x",
                       "Edit_PW_UPDATE_CONFIRM=x", "profile=MEDECIN"}
        << true;
    // Delete needs only a user name; the profiles tab never enables OK.
    QTest::newRow("delete") << int(PageDel) << QStringList{"RzComboBox_USER=AMEL"} << true;
    QTest::newRow("profiles never") << int(PageProfil) << QStringList{} << false;
}

void TestUsers::okFollowsThePage() {
    QFETCH(int, page);
    QFETCH(QStringList, boxes);
    QFETCH(bool, enabled);
    openWindow();
    this->page(page);
    for (const QString& box : boxes) {
        const QString name = box.section('=', 0, 0);
        // "profile" names no widget: it selects from RzComboBox_PROFIL_UPDATE instead of typing.
        if (name == "profile")
            chooseUpdateProfile(box.section('=', 1));
        else
            typeInto(qPrintable(name), box.section('=', 1));
    }
    QCOMPARE(ok(), enabled);
    // Cancel follows OK on every tab checked here.
    QCOMPARE(widget<QPushButton>("BtnCancel")->isEnabled(), enabled);
    // Another page starts with both disabled.
    this->page(page == PageAdd ? PageUpd : PageAdd);
    QVERIFY(!ok());
}

void TestUsers::addsASecretary() {
    openWindow();
    typeInto("Edit_USER", "amel");
    typeInto("Edit_PW", "s3cret'");
    typeInto("Edit_PW_CONFIRM", "s3cret'");
    // A lowercase name and a quote in the password check that names are stored upper-case and that
    // the password survives quoting.
    typeInto("RzComboBox_PROFIL", "SECRETAIRE");
    // GEN_ID with step 0 reads the generator without advancing it, so the new user is expected to
    // get its current value plus one.
    const int next = count("SELECT GEN_ID(GEN_TB_UTILISATEURS_ID, 0) FROM RDB$DATABASE") + 1;
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(), QStringList{"Informations|Utilisateur ajouté avec succès."});

    db::DataSet row(desk_.module()->con_vireon);
    row.setSql("SELECT U.CODE_UTILISATEUR, U.MDP, P.NOM_PROFIL FROM TB_UTILISATEURS U JOIN "
               "TB_PROFIL P ON P.CODE_PROFIL = U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = 'AMEL'");
    QVERIFY(row.open());
    QCOMPARE(row.recordCount(), 1);
    QCOMPARE(row.value("CODE_UTILISATEUR").toInt(), next);
    QCOMPARE(row.value("NOM_PROFIL").toString(), QString("SECRETAIRE"));
    const QString stored = row.value("MDP").toString();
    // MDP holds a PasswordHash, never the typed text, and that hash must verify against the quoted
    // password.
    QVERIFY(PasswordHash::isHash(stored));
    QVERIFY(PasswordHash::verify("s3cret'", stored));
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL A JOIN TB_PROFIL P ON "
                   "P.CODE_PROFIL = A.CODE_PROFIL WHERE A.CODE_UTILISATEUR = :c AND "
                   "P.NOM_PROFIL = 'SECRETAIRE'",
                   {{"c", next}}),
             1);

    // Both user lists are reloaded after the add.
    QVERIFY(listed("RzComboBox_USER").contains("AMEL"));
    QVERIFY(listed("RzComboBox_USER_UPDATE").contains("AMEL"));
    QCOMPARE(widget<QLabel>("RzStatusPane_RECORDCOUNT")->text(),
             QString("BD Vireon --> 2 utilisateurs"));
    // After a successful add the boxes are cleared and OK falls back to disabled.
    QVERIFY(widget<QLineEdit>("Edit_USER")->text().isEmpty());
    QVERIFY(widget<QLineEdit>("Edit_PW")->text().isEmpty());
    QVERIFY(!ok());
    // No password is ever shown: both boxes mask what is typed.
    QCOMPARE(widget<QLineEdit>("Edit_PW")->echoMode(), QLineEdit::Password);
    QCOMPARE(widget<QLineEdit>("Edit_PW_CONFIRM")->echoMode(), QLineEdit::Password);
    // The assignment grid now shows the administrator's row and AMEL's.
    QCOMPARE(widget<ui::DataGrid>("DBGrid_USER_PROFIL")->dataSet()->recordCount(), 2);
}

void TestUsers::refusesADuplicateName() {
    openWindow();
    // The lowercase name still collides with ADMINISTRATEUR, and neither a user nor an assignment
    // is added.
    typeInto("Edit_USER", "administrateur");
    typeInto("Edit_PW", "x");
    typeInto("Edit_PW_CONFIRM", "x");
    typeInto("RzComboBox_PROFIL", "ASSISTANT");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(), QStringList{"Erreur|Désolé, cet utilisateur est déjà présent."});
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS"), 1);
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL"), 1);
}

// The database holds no profile 0: the add fails whole and says so, the boxes kept.
void TestUsers::unknownProfileAddsNothing() {
    int code = -1;
    QString error;
    // profileCode succeeds for an unknown name and yields 0, the code the window then tries to
    // insert.
    QVERIFY(UserQueries::profileCode(desk_.module()->con_vireon, "STAGIAIRE", &code, &error));
    QCOMPARE(code, 0);
    openWindow();
    typeInto("Edit_USER", "NADIA");
    typeInto("Edit_PW", "x");
    typeInto("Edit_PW_CONFIRM", "x");
    typeInto("RzComboBox_PROFIL", "stagiaire");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(),
             QStringList{"Erreur|Erreur lors de l'ajout. Contacter votre fournisseur."});
    // The add is undone whole, the typed name stays in its box for another try, and no transaction
    // is left open on the module's connection.
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = 'NADIA'"), 0);
    QCOMPARE(widget<QLineEdit>("Edit_USER")->text(), QString("NADIA"));
    QVERIFY(!desk_.module()->con_vireon->inTransaction());
}

// The assignment fails after the user row went in: the user row goes too.
void TestUsers::failedAssignmentLeavesNoUser() {
    // The trigger's exception makes every assignment insert fail, after the user row itself has
    // been written.
    VERIFY_SQL(desk_.sql(), "CREATE EXCEPTION E_REFUS 'refus'");
    VERIFY_SQL(desk_.sql(), "CREATE TRIGGER T_REFUS FOR TB_UTILISATEUR_PROFIL BEFORE INSERT AS "
                            "BEGIN EXCEPTION E_REFUS; END");
    openWindow();
    typeInto("Edit_USER", "NADIA");
    typeInto("Edit_PW", "x");
    typeInto("Edit_PW_CONFIRM", "x");
    typeInto("RzComboBox_PROFIL", "MEDECIN");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(),
             QStringList{"Erreur|Erreur lors de l'ajout. Contacter votre fournisseur."});
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = 'NADIA'"), 0);
    // The label still counts one user, so the window did not count the rolled-back row.
    QCOMPARE(widget<QLabel>("RzStatusPane_RECORDCOUNT")->text(),
             QString("BD Vireon --> 1 utilisateur"));
}

void TestUsers::passwordsTypedTwice() {
    openWindow();
    typeInto("Edit_USER", "NADIA");
    typeInto("Edit_PW", "secret");
    typeInto("Edit_PW_CONFIRM", "secrat");
    typeInto("RzComboBox_PROFIL", "MEDECIN");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    // A mismatch between the two entries is caught before anything is written.
    QCOMPARE(answerer.seen(), QStringList{"Avertissement|Les deux saisies du mot de passe sont "
                                          "différentes. Rien n'a été enregistré."});
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = 'NADIA'"), 0);
}

void TestUsers::adminChangesOnlyItsPassword() {
    // A user literally named ADMIN takes the password-only path on the update tab.
    desk_.addUser("ADMIN", "old", "SECRETAIRE");
    openWindow();
    page(PageUpd);
    typeInto("RzComboBox_USER_UPDATE", "ADMIN");
    typeInto("Edit_PW_UPDATE", "neuf");
    typeInto("Edit_PW_UPDATE_CONFIRM", "neuf");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(),
             QStringList{"Informations|Vos paramètres ont été changés avec succès."});
    db::DataSet row(desk_.module()->con_vireon);
    row.setSql("SELECT U.MDP, P.NOM_PROFIL FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON "
               "P.CODE_PROFIL = U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = 'ADMIN'");
    QVERIFY(row.open());
    // Without a chosen profile the password is rehashed and the profile left as SECRETAIRE.
    QVERIFY(PasswordHash::verify("neuf", row.value("MDP").toString()));
    QCOMPARE(row.value("NOM_PROFIL").toString(), QString("SECRETAIRE"));

    // With a profile, the user and its assignment take it.
    chooseUpdateProfile("MEDECIN");
    // This second OK relies on the update tab still holding ADMIN and the new password after the
    // first change.
    answerer.answer("OK");
    pressOk();
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON P.CODE_PROFIL "
                   "= U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = 'ADMIN' AND P.NOM_PROFIL = "
                   "'MEDECIN'"),
             1);
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL A JOIN TB_UTILISATEURS U ON "
                   "U.CODE_UTILISATEUR = A.CODE_UTILISATEUR JOIN TB_PROFIL P ON P.CODE_PROFIL "
                   "= A.CODE_PROFIL WHERE U.NOM_UTILISATEUR = 'ADMIN' AND P.NOM_PROFIL = "
                   "'MEDECIN'"),
             1);
    // Moving a user to another profile marks the rights as changed on the window.
    QVERIFY(window_->rightsChanged());
}

void TestUsers::deleteRules_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<int>("usersLeft");
    // ADMINISTRATEUR is refused before any question, and the one OK answers the error.
    QTest::newRow("ADMINISTRATEUR refused")
        << "ADMINISTRATEUR" << QStringList{"OK"}
        << QStringList{"Erreur|Désolé. l'Administrateur NE PEUT ETRE SUPPRIMER."} << 2;
    QTest::newRow("question declined")
        << "AMEL" << QStringList{"Non"} << QStringList{"Confirmer|Supprimer l'utilsateur AMEL ?"}
        << 2;
    QTest::newRow("deleted with its assignment")
        << "AMEL" << QStringList{"Oui"} << QStringList{"Confirmer|Supprimer l'utilsateur AMEL ?"}
        << 1;
    // An unknown name is still asked about, then nothing is deleted.
    QTest::newRow("unknown name") << "PERSONNE" << QStringList{"Oui"}
                                  << QStringList{"Confirmer|Supprimer l'utilsateur PERSONNE ?"}
                                  << 2;
}

void TestUsers::deleteRules() {
    QFETCH(QString, name);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, seen);
    QFETCH(int, usersLeft);
    // Every case starts with AMEL as the second user, each user holding one assignment.
    desk_.addUser("AMEL", "pw", "ASSISTANT");
    openWindow();
    page(PageDel);
    QCOMPARE(listed("RzComboBox_USER"), (QStringList{"ADMINISTRATEUR", "AMEL"}));
    typeInto("RzComboBox_USER", name);
    ModalAnswerer answerer;
    for (const QString& answer : answers)
        answerer.answer(answer);
    pressOk();
    // pending 0 shows every queued answer was used, so exactly the expected boxes appeared.
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen(), seen);
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS"), usersLeft);
    // No assignment points at nobody.
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL"), usersLeft);
    // The delete list is reloaded after a delete.
    QCOMPARE(listed("RzComboBox_USER").size(), usersLeft);
}

// The administrator renamed is still the only one: neither deleted nor moved.
void TestUsers::lastAdministratorKeepsItsProfile() {
    desk_.addUser("CHEF", "pw", "ADMINISTRATEUR");
    // With the seeded ADMINISTRATEUR gone, CHEF is the only administrator.
    VERIFY_SQL(desk_.sql(), "DELETE FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = 'ADMINISTRATEUR'");
    openWindow();
    page(PageUpd);
    typeInto("RzComboBox_USER_UPDATE", "CHEF");
    typeInto("Edit_PW_UPDATE", "x");
    typeInto("Edit_PW_UPDATE_CONFIRM", "x");
    chooseUpdateProfile("SECRETAIRE");
    ModalAnswerer answerer;
    answerer.answer("OK");
    pressOk();
    // seen[0] is the error that refuses to move the last administrator out of its profile; the
    // administrator count stays at 1.
    QCOMPARE(answerer.seen().value(0).section('|', 0, 0), QString("Erreur"));
    QVERIFY(answerer.seen().value(0).contains("dernier administrateur"));
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON P.CODE_PROFIL "
                   "= U.CODE_PROFIL WHERE P.NOM_PROFIL = 'ADMINISTRATEUR'"),
             1);

    page(PageDel);
    typeInto("RzComboBox_USER", "CHEF");
    // Oui answers the confirmation and OK the refusal, so seen[1] is the question and seen[2] the
    // error.
    answerer.answer("Oui");
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.pending(), 0);
    QVERIFY(answerer.seen().value(2).contains("dernier administrateur"));
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS"), 1);

    // With a second administrator, either may go.
    desk_.addUser("ADJOINT", "pw", "ADMINISTRATEUR");
    // The delete tab still holds CHEF; with ADJOINT now an administrator, CHEF goes after the
    // confirmation alone, and ADJOINT is left.
    answerer.answer("Oui");
    pressOk();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEURS"), 1);
}

void TestUsers::rightsGridShowsEveryAreaAndStoresAChange() {
    // With this rights row deleted, the grid must still list the area; the write further down
    // shows that it is ASSISTANT's CONSULTATIONS line, grid row 2.
    VERIFY_SQL(desk_.sql(), "DELETE FROM TB_PROFIL_TABLE WHERE CODE_PROFIL = 2 AND CODE_TABLE = 3");
    openWindow();
    page(PageProfil);
    db::DataSet* profiles = desk_.module()->IBCTable_Profil;
    QVERIFY(profiles->locate("NOM_PROFIL", "ASSISTANT"));
    auto* grid = widget<QTableWidget>("RzDBGrid1");
    // The grid has one row per TB_TABLES row, whether or not the profile has a rights row for it.
    QCOMPARE(grid->rowCount(), count("SELECT COUNT(*) FROM TB_TABLES"));
    QCOMPARE(grid->item(2, 0)->text(), QString("CONSULTATIONS"));
    auto* read = qobject_cast<QComboBox*>(grid->cellWidget(2, 1));
    auto* write = qobject_cast<QComboBox*>(grid->cellWidget(2, 2));
    QVERIFY(read && write);
    // A missing rights row shows N for both reading and writing.
    QCOMPARE(read->currentText(), QString("N"));
    QCOMPARE(write->currentText(), QString("N"));
    QVERIFY(!window_->rightsChanged());

    // Changing a cell writes at once: the missing row is stored with LIRE O and ECRIRE N, read
    // back concatenated as ON.
    read->setCurrentText("O");
    QCOMPARE(sqlValue(desk_.sql(),
                      "SELECT LIRE || ECRIRE FROM TB_PROFIL_TABLE WHERE CODE_PROFIL = 2 AND "
                      "CODE_TABLE = 3")
                 .toString(),
             QString("ON"));
    QVERIFY(window_->rightsChanged());
    // The next profile shows its own.
    QVERIFY(profiles->locate("NOM_PROFIL", "ADMINISTRATEUR"));
    QCOMPARE(qobject_cast<QComboBox*>(grid->cellWidget(9, 2))->currentText(), QString("O"));
}

// Each name is chosen among its table's and stored as its code; rows are added and deleted by
// the grid's commands, deleting after its question.
void TestUsers::assignmentsEditedInPlace() {
    desk_.addUser("SECRETAIRE", "pw", "SECRETAIRE");
    desk_.addUser("DOCTEUR", "pw", "MEDECIN");
    // codeOf runs a one-value query with its :n bound to the given name.
    const auto codeOf = [this](const char* sql, const char* name) {
        return sqlValue(desk_.sql(), sql, {{"n", name}});
    };
    const QVariant secretary = codeOf(
        "SELECT CODE_UTILISATEUR FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :n", "SECRETAIRE");
    const QVariant assistant =
        codeOf("SELECT CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = :n", "ASSISTANT");
    const QString assignments = "SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL";
    const int before = count(assignments);
    openWindow();
    page(PageAttribution);
    auto* grid = widget<ui::DataGrid>("DBGrid_USER_PROFIL");
    db::DataSetModel* model = grid->model();
    db::DataSet* set = model->dataSet();
    QTableView* view = grid->view();

    // The secretary's profile, chosen by its name in the cell's list.
    QVERIFY(set->locate("CODE_UTILISATEUR", secretary));
    // The profil column shows the profile's name, though the data set stores CODE_PROFIL.
    const QModelIndex profile = model->index(set->currentIndex(), model->columnOf("profil"));
    QCOMPARE(profile.data().toString(), QString("SECRETAIRE"));
    view->setFocus();
    view->setCurrentIndex(profile);
    view->edit(profile);
    // While editing, the cell's editor is a combo created inside the view's viewport.
    auto* list = view->viewport()->findChild<QComboBox*>();
    QVERIFY(list);
    QVERIFY(list->findText("ASSISTANT") >= 0);
    list->setCurrentIndex(list->findText("ASSISTANT"));
    QTest::keyClick(list, Qt::Key_Return); // commits and closes the cell's editor, queued
    // QTRY_COMPARE waits until the queued commit sets the data set's CODE_PROFIL to ASSISTANT's
    // code.
    QTRY_COMPARE(set->value("CODE_PROFIL").toString(), assistant.toString());
    // The edit reaches TB_UTILISATEUR_PROFIL only once the row is posted.
    QVERIFY2(set->post(), qPrintable(set->lastError()));
    QCOMPARE(count("SELECT COUNT(*) FROM TB_UTILISATEUR_PROFIL WHERE CODE_UTILISATEUR = :u AND "
                   "CODE_PROFIL = :p",
                   {{"u", secretary}, {"p", assistant}}),
             1);
    QCOMPARE(model->index(set->currentIndex(), model->columnOf("profil")).data().toString(),
             QString("ASSISTANT"));

    // A row added with Insert, then deleted with Ctrl+Delete after the question.
    QTest::keyClick(view, Qt::Key_Insert);
    // Insert puts the data set in Insert state; setData on both code columns then fills the new
    // row before it is posted.
    QCOMPARE(set->state(), db::DataSetState::Insert);
    const int row = set->currentIndex();
    QVERIFY(model->setData(model->index(row, model->columnOf("user")), secretary, Qt::EditRole));
    QVERIFY(model->setData(
        model->index(row, model->columnOf("profil")),
        codeOf("SELECT CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = :n", "CONSULTANT"),
        Qt::EditRole));
    QVERIFY2(set->post(), qPrintable(set->lastError()));
    // The post gives the secretary a second assignment, to CONSULTANT.
    QCOMPARE(count(assignments), before + 1);

    ModalAnswerer answers;
    answers.answer("OK");
    view->selectRow(set->currentIndex());
    // Ctrl+Delete on the selected row asks first; OK confirms it, and the count returns to its
    // earlier value.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(answers.seen(), QStringList{"Confirmer|Supprimer l'enregistrement ?"});
    QCOMPARE(count(assignments), before);
}

// On a served database that guards itself, the window makes, changes and removes the
// server's account with the user: the server then takes or refuses the user's password.
void TestUsers::accountsFollowTheUsersOnAGuardedDatabase() {
    PrivateServer server;
    QVERIFY2(server.isValid(), qPrintable(server.error()));
    QVERIFY(QFile::remove(server.aliasFile()));
    QString error;
    // The database made here is the one opened below as ADMINISTRATEUR with the password admin.
    QVERIFY2(AdminTool::create(server.adminParams(), "admin", &error, true), qPrintable(error));
    db::Connection* con = desk_.module()->con_vireon;
    con->close();
    con->setServer(server.server());
    con->setDatabase("bd_Vireon");
    // The module's connection moves to the private server under the RDB$ADMIN role; guarded makes
    // the window manage server accounts along with the rows.
    con->setLogin("ADMINISTRATEUR", "admin", "RDB$ADMIN");
    QVERIFY2(con->open(), qPrintable(con->lastError()));
    desk_.module()->guarded = true;
    // The role the server gives the user, "NONE" when not granted; empty when it refuses him.
    auto opens = [&server](const QString& user, const QString& password, const QString& role) {
        db::Connection connection("guarded-user");
        connection.setServer(server.server());
        connection.setDatabase("bd_Vireon");
        connection.setLogin(user, password, role);
        QVariant current;
        QString error;
        // A failure to open or to query yields an empty string, so a refused password and a
        // refused login read the same.
        if (!connection.open() ||
            !connection.scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE", {}, &current, &error))
            return QString();
        return current.toString().trimmed();
    };
    // A random six-character suffix gives the account a fresh name on each run.
    const QString name = "AMEL" + QUuid::createUuid().toString(QUuid::Id128).left(6).toUpper();
    ModalAnswerer answerer;

    openWindow();
    typeInto("Edit_USER", name);
    typeInto("Edit_PW", "s3cret'");
    typeInto("Edit_PW_CONFIRM", "s3cret'");
    typeInto("RzComboBox_PROFIL", "SECRETAIRE");
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen(), QStringList{"Informations|Utilisateur ajouté avec succès."});
    // The right password with the granted role opens, while one character off is refused.
    QCOMPARE(opens(name, "s3cret'", "PROFIL_SECRETAIRE"), QString("PROFIL_SECRETAIRE"));
    QCOMPARE(opens(name, "s3cret", "PROFIL_SECRETAIRE"), QString());
    // The server holds the password; the table none.
    QVERIFY(sqlValue(con->handle(), "SELECT MDP FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :n",
                     {{"n", name}})
                .isNull());

    page(PageUpd);
    typeInto("RzComboBox_USER_UPDATE", name);
    typeInto("Edit_PW_UPDATE", "neuf");
    typeInto("Edit_PW_UPDATE_CONFIRM", "neuf");
    chooseUpdateProfile("MEDECIN");
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.seen().last(), QString("Informations|Vos paramètres ont été changés avec "
                                             "succès."));
    // After the update the new password opens with MEDECIN's role; asking for SECRETAIRE's still
    // logs in but gets NONE, and the old password is refused.
    QCOMPARE(opens(name, "neuf", "PROFIL_MEDECIN"), QString("PROFIL_MEDECIN"));
    QCOMPARE(opens(name, "neuf", "PROFIL_SECRETAIRE"), QString("NONE"));
    QCOMPARE(opens(name, "s3cret'", "PROFIL_SECRETAIRE"), QString());

    // A doctor given the users' rows manages no account of the server: what his window
    // does to the rows goes back, or is not done, when the account refuses to follow.
    const QString doctor = "DOC" + name;
    int medecin = 0;
    // The doctor is set up directly: a server account, a user row without a password, read and
    // write on the users' area, then the rights applied to the server.
    QVERIFY2(UserQueries::profileCode(con, "MEDECIN", &medecin, &error) &&
                 DatabaseAccounts::createAccount(con, doctor, "doc", "MEDECIN", &error) &&
                 UserQueries::addUser(con, doctor, QString(), medecin, &error) &&
                 UserQueries::storeRight(con, medecin, int(DataArea::Utilisateurs), true, true,
                                         &error) &&
                 DatabaseAccounts::applyRights(con, &error),
             qPrintable(error));
    auto reconnect = [&](const QString& user, const QString& password, const QString& role) {
        // The window works through con, so it is destroyed before con reopens under the new login,
        // and is then rebuilt.
        window_.reset();
        con->close();
        con->setLogin(user, password, role);
        QVERIFY2(con->open(), qPrintable(con->lastError()));
        openWindow();
    };
    auto listedProfile = [&] {
        return sqlValue(con->handle(),
                        "SELECT P.NOM_PROFIL FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON "
                        "P.CODE_PROFIL = U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = :n",
                        {{"n", name}})
            .toString();
    };
    reconnect(doctor, "doc", "PROFIL_MEDECIN");
    page(PageUpd);
    typeInto("RzComboBox_USER_UPDATE", name);
    typeInto("Edit_PW_UPDATE", "autre");
    typeInto("Edit_PW_UPDATE_CONFIRM", "autre");
    chooseUpdateProfile("SECRETAIRE");
    answerer.answer("OK");
    pressOk();
    // The row update is undone when the account refuses the change: the profile stays MEDECIN and
    // neuf still opens.
    QCOMPARE(answerer.seen().last(),
             "Vireon|Le serveur ne trouve pas le compte " + name +
                 " : il n'existe pas, ou seul un administrateur peut le changer.");
    QCOMPARE(listedProfile(), QString("MEDECIN"));
    QCOMPARE(opens(name, "neuf", "PROFIL_MEDECIN"), QString("PROFIL_MEDECIN"));

    page(PageDel);
    typeInto("RzComboBox_USER", name);
    // Oui confirms the delete and OK closes the refusal; the row and the account both survive.
    answerer.answer("Oui");
    answerer.answer("OK");
    pressOk();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(answerer.seen().last(), QString("Vireon|Seul un administrateur peut créer, changer "
                                             "ou supprimer les comptes du serveur."));
    QCOMPARE(listedProfile(), QString("MEDECIN"));
    QCOMPARE(opens(name, "neuf", "PROFIL_MEDECIN"), QString("PROFIL_MEDECIN"));
    // Back as administrator, the same delete needs only the confirmation and removes the server
    // account too.
    reconnect("ADMINISTRATEUR", "admin", "RDB$ADMIN");

    page(PageDel);
    typeInto("RzComboBox_USER", name);
    answerer.answer("Oui");
    pressOk();
    QCOMPARE(answerer.pending(), 0);
    QCOMPARE(opens(name, "neuf", "PROFIL_MEDECIN"), QString());

    // The module's connection still points at the private server, so it is closed with the window
    // before the fixture tears down.
    window_.reset();
    con->close();
}

VIREON_TEST_MAIN(TestUsers)
#include "tst_users.moc"
