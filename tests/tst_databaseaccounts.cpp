/*
 * Sets up a practice database on a private Firebird server and checks that the server itself
 * refuses what a login or profile may not do. initTestCase creates the database as the server
 * administrator and keeps one connection open as that administrator for the whole run. It also
 * adds a SECRETAIRE and a MEDECIN user whose names end in a random suffix; users_ maps each
 * profile to its name, and cleanupTestCase drops every account still listed there. login() picks
 * the credentials and role for the shared workstation login, the practice administrator or a
 * listed profile, and connectAs opens a fresh, separately named connection. Tests run in
 * declaration order on the one database, and later ones rely on rows earlier ones left behind,
 * such as the bill and the journal events.
 */
#include "fixture/PrivateServer.h"
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "admin/AdminTool.h"
#include "admin/DemoData.h"
#include "admin/Takeover.h"
#include "data/AccessRights.h"
#include "data/AdminQueries.h"
#include "data/BillingQueries.h"
#include "data/DatabaseAccounts.h"
#include "data/DatabaseLogin.h"
#include "data/Refusals.h"
#include "data/UserQueries.h"
#include "db/Sql.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTextStream>
#include <QUuid>

#include <map>

// A served practice database that guards itself: the server, not the application, refuses
// what a login or a profile may not do. On a private server, whose accounts are its own.
class TestDatabaseAccounts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void databaseDecides_data();
    void databaseDecides();
    void rightTakenAwayIsRefusedByTheDatabase();
    void wrongPasswordRefusedByTheServer();
    void administratorAddsUserWhoLogsIn();
    void temporaryPasswordMustBeChanged();
    void connectionTriggerWorksForEveryLogin();
    void workstationRowsAreEachOnesOwn_data();
    void workstationRowsAreEachOnesOwn();
    void deadWorkstationRowsGoAtConnection();
    void rowsOfAServerThatDiedGo();
    void paymentJournalledUnderTheAccount();
    void journalIsNobodysToRewrite_data();
    void journalIsNobodysToRewrite();
    void paymentChangeJournalledWithOldAndNew_data();
    void paymentChangeJournalledWithOldAndNew();
    void archiveByTheServerAdministratorOnly();
    void upgradeFromTheCommandLine();
    void nightlyBackupOfAGuardedDatabase();
    void takeoverOfASharedLoginsDatabase();
    void namesThatCannotBeAccounts_data();
    void namesThatCannotBeAccounts();

private:
    // A login of the table: "partage" (the workstations' shared login), or a profile's user.
    std::unique_ptr<db::Connection> login(const QString& who, const QString& password = {});
    // Opens a new connection on the test server with the given login and role, using the test
    // database when database is empty. The result may be closed, so callers check isOpen().
    std::unique_ptr<db::Connection> connectAs(const QString& user, const QString& password,
                                              const QString& role, const QString& database = {});
    // Runs the upgrade command in process against server:database as the server administrator. It
    // returns the tool's exit code and leaves its output and error text in out and err.
    int upgrade(const QString& database, const QStringList& options, QString* out, QString* err);
    QMap<QString, QStringList> everyRow(const QString& database, const QString& user,
                                        const QString& password);
    bool addUser(const QString& name, const QString& password, const QString& profile);
    int profileCode(const QString& profile);

    PrivateServer server_;
    QTemporaryDir dir_;
    // The server administrator's parameters, with the database pointed at the file in dir_.
    // connectAs and upgrade take their server from here.
    db::ConnectionParams admin_;
    // Opened once in initTestCase. It sets up rows, applies rights and reads results past any
    // profile's restrictions.
    std::unique_ptr<db::Connection> adminConnection_;
    // Profile → the test's user holding it, and his password.
    std::map<QString, QString> users_;
    // Nine characters: an underscore, then the first eight hex digits of a fresh UUID in capitals,
    // for example "_3F9A0C12". The names built from it stay within the capitals, digits and
    // underscore that isValidName accepts, and they differ from run to run on one server.
    const QString suffix_ =
        QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper().prepend('_');
    // Numbers the connections connectAs opens: accounts-1, accounts-2 and so on.
    int connections_ = 0;
};

void TestDatabaseAccounts::initTestCase() {
    // This is installed before any connection is opened.
    Refusals::install();
    QVERIFY2(server_.isValid(), qPrintable(server_.error()));
    // The server runs as its own user when it is not ours.
    QFile::setPermissions(dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                           QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                           QFileDevice::WriteOther | QFileDevice::ExeOther);
    admin_ = server_.adminParams();
    admin_.database = dir_.filePath("guarded.fdb");
    QString error;
    // The "admin" passed here matches the password that login() and
    // archiveByTheServerAdministratorOnly use for ADMINISTRATEUR.
    QVERIFY2(AdminTool::create(admin_, "admin", &error, true), qPrintable(error));
    adminConnection_ = std::make_unique<db::Connection>("accounts-admin");
    QVERIFY2(AdminTool::openAsServerAdministrator(*adminConnection_, admin_, &error),
             qPrintable(error));
    // Each profile gets the user "<PROFILE><suffix>" with the password "pw-" plus the profile in
    // lower case, for example MEDECIN_3F9A0C12 with pw-medecin. login() rebuilds that password the
    // same way.
    for (const QString profile : {"SECRETAIRE", "MEDECIN"}) {
        const QString name = profile + suffix_;
        QVERIFY(addUser(name, "pw-" + profile.toLower(), profile));
        users_[profile] = name;
    }
}

void TestDatabaseAccounts::cleanupTestCase() {
    QString error;
    // A failed drop is only a warning, so the remaining accounts are still dropped. Tests that
    // drop an account themselves erase it from users_ first.
    for (const auto& [profile, name] : users_)
        if (!DatabaseAccounts::dropAccount(adminConnection_.get(), name, &error))
            qWarning("%s", qPrintable(error));
    adminConnection_.reset();
}

int TestDatabaseAccounts::profileCode(const QString& profile) {
    int code = 0;
    QString error;
    // A failed lookup leaves code at 0 and only warns, so the caller gets 0.
    if (!UserQueries::profileCode(adminConnection_.get(), profile, &code, &error))
        qWarning("%s", qPrintable(error));
    return code;
}

// As the users window does it: the account, then the rows.
bool TestDatabaseAccounts::addUser(const QString& name, const QString& password,
                                   const QString& profile) {
    QString error;
    // The && short-circuits, so the user's rows are added only once the server account exists.
    const bool ok =
        DatabaseAccounts::createAccount(adminConnection_.get(), name, password, profile, &error) &&
        UserQueries::addUser(adminConnection_.get(), name, QString(), profileCode(profile), &error);
    if (!ok)
        qWarning("%s", qPrintable(error));
    return ok;
}

std::unique_ptr<db::Connection> TestDatabaseAccounts::connectAs(const QString& user,
                                                                const QString& password,
                                                                const QString& role,
                                                                const QString& database) {
    auto connection =
        std::make_unique<db::Connection>(QStringLiteral("accounts-%1").arg(++connections_));
    connection->setServer(admin_.server);
    connection->setDatabase(database.isEmpty() ? admin_.database : database);
    connection->setLogin(user, password, role);
    connection->open();
    return connection;
}

std::unique_ptr<db::Connection> TestDatabaseAccounts::login(const QString& who,
                                                            const QString& password) {
    // The shared login uses the application's own credentials and no role.
    if (who == "partage")
        return connectAs(DatabaseLogin::user(), DatabaseLogin::password(), {});
    if (who == "ADMINISTRATEUR")
        return connectAs("ADMINISTRATEUR", password.isEmpty() ? "admin" : password,
                         DatabaseAccounts::roleOf(who));
    // users_.at() throws std::out_of_range for a profile with no user registered. The default
    // password is rebuilt as in initTestCase, for example "pw-secretaire" for SECRETAIRE.
    return connectAs(users_.at(who), password.isEmpty() ? "pw-" + who.toLower() : password,
                     DatabaseAccounts::roleOf(who));
}

void TestDatabaseAccounts::databaseDecides_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");

    // The template for changing another account's password; arg() fills in the account name.
    const QString otherPassword = "ALTER USER %1 PASSWORD 'pirate'";
    QTest::newRow("shared login, users") << "partage"
                                         << "SELECT * FROM TB_UTILISATEURS" << false;
    QTest::newRow("shared login, patients") << "partage"
                                            << "SELECT * FROM TB_PATIENT" << false;
    QTest::newRow("shared login, consultations") << "partage"
                                                 << "SELECT * FROM TB_CONSULTATION" << false;
    QTest::newRow("shared login, rights") << "partage"
                                          << "SELECT * FROM TB_PROFIL_TABLE" << false;
    // The user list view is the one object the shared login may read.
    QTest::newRow("shared login, user list") << "partage"
                                             << "SELECT * FROM V_UTILISATEURS" << true;
    QTest::newRow("shared login, a password written")
        << "partage"
        << "UPDATE TB_UTILISATEURS SET MDP = 'x'" << false;
    QTest::newRow("shared login, an account's password")
        << "partage" << otherPassword.arg("ADMINISTRATEUR") << false;
    QTest::newRow("secretary reads patients") << "SECRETAIRE"
                                              << "SELECT * FROM TB_PATIENT" << true;
    QTest::newRow("secretary writes the waiting room")
        << "SECRETAIRE"
        << "INSERT INTO TB_SALLE_ATTENTE (CODE, NOM_PATIENT) VALUES "
           "(GEN_ID(GEN_TB_SALLE_ATTENTE_ID, 1), 'MARTIN')"
        << true;
    QTest::newRow("secretary reads doctors") << "SECRETAIRE"
                                             << "SELECT * FROM TB_MEDECIN" << true;
    QTest::newRow("secretary writes doctors, read only")
        << "SECRETAIRE"
        << "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) VALUES "
           "('X', 'Y', 'Z')"
        << false;
    QTest::newRow("secretary reads users") << "SECRETAIRE"
                                           << "SELECT * FROM TB_UTILISATEURS" << false;
    QTest::newRow("secretary writes rights") << "SECRETAIRE"
                                             << "UPDATE TB_PROFIL_TABLE SET LIRE = 'O'" << false;
    QTest::newRow("secretary, another user's password")
        << "SECRETAIRE" << otherPassword.arg("ADMINISTRATEUR") << false;
    QTest::newRow("doctor adds a doctor")
        << "MEDECIN"
        << "INSERT INTO TB_MEDECIN (NOM_MEDECIN, PRENOM_MEDECIN, SPECIALITE) VALUES "
           "('X', 'Y', 'Z')"
        << true;
    QTest::newRow("doctor adds a patient")
        << "MEDECIN"
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
           "DATE_NAISSANCE) VALUES ('1/2026', 'MARTIN', 'LUC', 'MASCULIN', '1980-01-01')"
        << true;
    QTest::newRow("doctor writes users") << "MEDECIN"
                                         << "UPDATE TB_UTILISATEURS SET CODE_PROFIL = 1" << false;
    QTest::newRow("doctor opens users to everyone")
        << "MEDECIN"
        << "GRANT SELECT ON TB_UTILISATEURS TO PUBLIC" << false;
    QTest::newRow("administrator reads users") << "ADMINISTRATEUR"
                                               << "SELECT * FROM TB_UTILISATEURS" << true;
    QTest::newRow("secretary reads the cash journal") << "SECRETAIRE"
                                                      << "SELECT * FROM TB_VERSEMENT" << true;
    QTest::newRow("secretary writes the cash journal")
        << "SECRETAIRE"
        << "INSERT INTO TB_VERSEMENT (CODE_VERSEMENT, CODE_SUIVI_REG, DATE_VERSEMENT, MONTANT, "
           "REPORT) VALUES (1, 1, CURRENT_TIMESTAMP, 100, 1)"
        << false;
    QTest::newRow("doctor deletes from the cash journal") << "MEDECIN"
                                                          << "DELETE FROM TB_VERSEMENT" << false;
    QTest::newRow("doctor changes the cash journal")
        << "MEDECIN"
        << "UPDATE TB_VERSEMENT SET MONTANT = 0" << false;
    QTest::newRow("secretary reads the kept totals") << "SECRETAIRE"
                                                     << "SELECT * FROM TB_TOTAUX_REG" << true;
    // The procedure that merges the totals runs, although the same role is refused a direct insert
    // into the table just below.
    QTest::newRow("secretary merges the kept totals")
        << "SECRETAIRE"
        << "EXECUTE PROCEDURE P_TOTAUX_REG_TASSER" << true;
    QTest::newRow("secretary writes the kept totals")
        << "SECRETAIRE"
        << "INSERT INTO TB_TOTAUX_REG (IMPAYE, NOMBRE, TOTAL, VERSEMENT, SOLDE) VALUES (0, 1, "
           "-100, 0, 0)"
        << false;
    QTest::newRow("doctor deletes the kept totals") << "MEDECIN"
                                                    << "DELETE FROM TB_TOTAUX_REG" << false;
}

void TestDatabaseAccounts::databaseDecides() {
    QFETCH(QString, who);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // Each row gets a connection of its own, so one refused statement cannot leave a transaction
    // open for the next row.
    auto connection = login(who);
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    // In a transaction of its own: Firebird refuses some statements only at commit.
    QString error;
    // Evaluation stops at the first failing step. A failed exec fills error itself, while a failed
    // begin or commit leaves it empty, so lastError() is taken instead.
    const bool ran = connection->beginTransaction() && connection->exec(statement, {}, &error) &&
                     connection->commit();
    if (!ran && error.isEmpty())
        error = connection->lastError();
    // Ends a transaction left open by a refusal. A statement that committed stays in the database,
    // as the rows adding a doctor or a patient do.
    connection->rollback();
    QVERIFY2(ran == allowed, qPrintable(error));
}

void TestDatabaseAccounts::rightTakenAwayIsRefusedByTheDatabase() {
    const int secretary = profileCode("SECRETAIRE");
    // The storeRight calls below use the secretary's profile code and this area's numeric value.
    const int area = static_cast<int>(DataArea::Consultations);
    QString error;
    auto before = login("SECRETAIRE");
    QVERIFY2(before->exec("SELECT * FROM TB_CONSULTATION", {}, &error), qPrintable(error));

    // Both flags for the area are switched off in the rights table, and applyRights then passes
    // the table's rights on to the server.
    QVERIFY2(
        UserQueries::storeRight(adminConnection_.get(), secretary, area, false, false, &error) &&
            DatabaseAccounts::applyRights(adminConnection_.get(), &error),
        qPrintable(error));
    // Each check after a change uses a connection opened after that change.
    auto after = login("SECRETAIRE");
    const bool read = after->exec("SELECT * FROM TB_CONSULTATION", {}, &error);
    QVERIFY(!read);
    // The refusal reaches the caller as the profile's French read message, not as raw server text.
    QVERIFY2(error.startsWith("Votre profil n'a pas le droit de lire"), qPrintable(error));

    // Both flags are switched back on, so later tests can still read consultations as the
    // secretary.
    QVERIFY2(UserQueries::storeRight(adminConnection_.get(), secretary, area, true, true, &error) &&
                 DatabaseAccounts::applyRights(adminConnection_.get(), &error),
             qPrintable(error));
    auto again = login("SECRETAIRE");
    QVERIFY2(again->exec("SELECT * FROM TB_CONSULTATION", {}, &error), qPrintable(error));
}

void TestDatabaseAccounts::wrongPasswordRefusedByTheServer() {
    // The password differs only in case, and the administrator's only by a trailing blank. Both
    // are refused, so passwords are compared exactly.
    QVERIFY(!login("SECRETAIRE", "pw-Secretaire")->isOpen());
    QVERIFY(!login("ADMINISTRATEUR", "admin ")->isOpen());
    QVERIFY(login("SECRETAIRE")->isOpen());
}

void TestDatabaseAccounts::administratorAddsUserWhoLogsIn() {
    const QString name = "ASSISTANT" + suffix_;
    // Before addUser the account does not exist, so a login under the role is refused.
    QVERIFY(!connectAs(name, "nouveau", "PROFIL_ASSISTANT")->isOpen());
    QVERIFY(addUser(name, "nouveau", "ASSISTANT"));
    // Registered so that login() finds him and cleanupTestCase would drop him.
    users_["ASSISTANT"] = name;
    QString error;
    // A second account under the same name is refused, even with another profile.
    QVERIFY(
        !DatabaseAccounts::createAccount(adminConnection_.get(), name, "autre", "MEDECIN", &error));

    auto assistant = login("ASSISTANT", "nouveau");
    QVERIFY2(assistant->isOpen(), qPrintable(assistant->lastError()));
    QVariant role;
    QVERIFY(assistant->scalar("SELECT CURRENT_ROLE FROM RDB$DATABASE", {}, &role, &error));
    // The role is trimmed before comparing, so any padding in the returned value does not count.
    QCOMPARE(role.toString().trimmed(), QString("PROFIL_ASSISTANT"));
    // The shared login lists him with his profile.
    QString profile;
    auto shared = login("partage");
    QVERIFY(UserQueries::listedProfile(shared.get(), name, &profile, &error));
    QCOMPARE(profile, QString("ASSISTANT"));

    UserQueries::UserChange change;
    // Removed in the reverse order of addUser: first the rows, then the account.
    QVERIFY2(UserQueries::deleteUser(adminConnection_.get(), name, &change, &error) &&
                 DatabaseAccounts::dropAccount(adminConnection_.get(), name, &error),
             qPrintable(error));
    // Erased so that cleanupTestCase does not try to drop an account that is already gone.
    users_.erase("ASSISTANT");
    QVERIFY(!connectAs(name, "nouveau", "PROFIL_ASSISTANT")->isOpen());
}

void TestDatabaseAccounts::temporaryPasswordMustBeChanged() {
    // A user from before the database guarded itself: a row, no account.
    const QString name = "CONSULTANT" + suffix_;
    QString error;
    QVERIFY2(UserQueries::addUser(adminConnection_.get(), name, "hash", profileCode("CONSULTANT"),
                                  &error),
             qPrintable(error));
    QStringList issued;
    QStringList skipped;
    // guard gives accounts to users that have none, and appends a "NAME : password" entry for each
    // one it issues.
    QVERIFY2(AdminTool::guard(*adminConnection_, {}, &issued, &skipped, &error), qPrintable(error));
    users_["CONSULTANT"] = name;
    QCOMPARE(issued.size(), 1);
    QVERIFY(issued.first().startsWith(name + " : "));
    // This skips the name and the three characters " : ". For "CONSULTANT_3F9A0C12 : abc" the name
    // has 19 characters, so the password starts at index 22.
    const QString temporary = issued.first().mid(name.size() + 3);

    auto first = login("CONSULTANT", temporary);
    QVERIFY2(first->isOpen(), qPrintable(first->lastError()));
    bool mustChange = false;
    QVERIFY(UserQueries::mustChangePassword(first.get(), &mustChange, &error));
    QVERIFY(mustChange);
    QVERIFY2(DatabaseAccounts::changeOwnPassword(first.get(), "choisi", &error), qPrintable(error));

    auto next = login("CONSULTANT", "choisi");
    QVERIFY2(next->isOpen(), qPrintable(next->lastError()));
    QVERIFY(UserQueries::mustChangePassword(next.get(), &mustChange, &error));
    QVERIFY(!mustChange);
    QVERIFY(!login("CONSULTANT", temporary)->isOpen());
    // Run again, the account keeps its password and nothing is issued.
    QVERIFY2(AdminTool::guard(*adminConnection_, {}, &issued, &skipped, &error), qPrintable(error));
    QCOMPARE(issued.size(), 1);
    QVERIFY(login("CONSULTANT", "choisi")->isOpen());
    // The table keeps no password.
    QVariant stored;
    QVERIFY(adminConnection_->scalar("SELECT MDP FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = :n",
                                     {{"n", name}}, &stored, &error));
    QVERIFY(stored.isNull());
}

void TestDatabaseAccounts::connectionTriggerWorksForEveryLogin() {
    for (const QString who : {"partage", "SECRETAIRE", "MEDECIN"}) {
        auto connection = login(who);
        QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
        QVariant id;
        QString error;
        // The connection trigger stores a value in the session context for every login, shared or
        // not. The checks below show it is the ID of the session's TB_INFO_PC row.
        QVERIFY(connection->scalar("SELECT RDB$GET_CONTEXT('USER_SESSION', 'VALEUR') FROM "
                                   "RDB$DATABASE",
                                   {}, &id, &error));
        QVERIFY2(!id.isNull(), qPrintable(who));
        // The shared login only has to get the value; labelling a workstation is checked for the
        // profiles.
        if (who == "partage")
            continue;
        // After dead rows are cleared, the label is written through this session. The
        // administrator then finds it on the row whose ID is the session's value.
        QVERIFY2(UserQueries::removeDeadWorkstations(connection.get(), &error, true) &&
                     UserQueries::labelWorkstation(connection.get(), users_.at(who), &error),
                 qPrintable(error));
        QVariant label;
        QVERIFY(adminConnection_->scalar("SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = :id",
                                         {{"id", id}}, &label, &error));
        QCOMPARE(label.toString(), users_.at(who));
    }
}

// Each connection names its own workstation row and no other; the statements a role could
// once run on the whole table are refused by the server.
void TestDatabaseAccounts::workstationRowsAreEachOnesOwn_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    // These clauses aim a statement at every row except the session's own, or at the session's own
    // row only.
    const QString others = " WHERE ID <> RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')";
    const QString own = " WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')";
    for (const QString who : {"SECRETAIRE", "MEDECIN"}) {
        const QByteArray tag = who.toLatin1();
        QTest::newRow(tag + ", others' rows renamed")
            << who << "UPDATE TB_INFO_PC SET UTILISATEUR = 'FAUX'" + others << false;
        QTest::newRow(tag + ", others' rows deleted")
            << who << "DELETE FROM TB_INFO_PC" + others << false;
        QTest::newRow(tag + ", her own row deleted")
            << who << "DELETE FROM TB_INFO_PC" + own << false;
        QTest::newRow(tag + ", a row made up")
            << who
            << "INSERT INTO TB_INFO_PC (ID, UTILISATEUR) VALUES (GEN_ID(GEN_TB_INFO_PC_ID, 1), "
               "'FAUX')"
            << false;
        QTest::newRow(tag + ", the rows read") << who << "SELECT * FROM TB_INFO_PC" << true;
        QTest::newRow(tag + ", her own row named")
            << who << "EXECUTE PROCEDURE P_POSTE_UTILISATEUR('LUI')" << true;
    }
}

void TestDatabaseAccounts::workstationRowsAreEachOnesOwn() {
    QFETCH(QString, who);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // Another workstation, whose row must come out of it as it went in.
    auto other = login("MEDECIN");
    QVERIFY2(other->isOpen(), qPrintable(other->lastError()));
    QString error;
    QVERIFY2(UserQueries::labelWorkstation(other.get(), "AUTRE", &error), qPrintable(error));
    QVariant otherId;
    QVERIFY(other->scalar("SELECT RDB$GET_CONTEXT('USER_SESSION', 'VALEUR') FROM RDB$DATABASE", {},
                          &otherId, &error));

    auto connection = login(who);
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    // Same scheme as databaseDecides: one transaction, with the error taken from lastError() when
    // begin or commit failed.
    const bool ran = connection->beginTransaction() && connection->exec(statement, {}, &error) &&
                     connection->commit();
    if (!ran && error.isEmpty())
        error = connection->lastError();
    connection->rollback();
    QVERIFY2(ran == allowed, qPrintable(error));

    // Whatever the statement did, the other session's label must still read AUTRE.
    QVariant label;
    QVERIFY(adminConnection_->scalar("SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = :id",
                                     {{"id", otherId}}, &label, &error));
    QCOMPARE(label.toString(), QStringLiteral("AUTRE"));
    QVariant own;
    // The session's own row must still be there exactly once, even after the refused deletion of
    // it. An allowed statement like P_POSTE_UTILISATEUR may only rename it.
    QVERIFY(connection->scalar("SELECT COUNT(*) FROM TB_INFO_PC WHERE ID = "
                               "RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                               {}, &own, &error));
    QCOMPARE(own.toInt(), 1);
}

// Rows whose connection is gone (a crash never runs the disconnect trigger) go as soon as
// someone who can see that connection is gone connects: the same account, or the
// administrator. A live row stays whoever connects.
void TestDatabaseAccounts::deadWorkstationRowsGoAtConnection() {
    const QString secretary = users_.at("SECRETAIRE");
    const QString doctor = users_.at("MEDECIN");
    QString error;
    auto live = login("MEDECIN");
    QVERIFY2(live->isOpen(), qPrintable(live->lastError()));
    QVariant liveId;
    QVERIFY(live->scalar("SELECT RDB$GET_CONTEXT('USER_SESSION', 'VALEUR') FROM RDB$DATABASE", {},
                         &liveId, &error));
    // Six crashed sessions of hers, one of his, on attachments long gone.
    for (int i = 0; i < 7; ++i)
        QVERIFY2(adminConnection_->exec(
                     "INSERT INTO TB_INFO_PC (ID, UTILISATEUR, ATTACHMENT, COMPTE) VALUES "
                     "(GEN_ID(GEN_TB_INFO_PC_ID, 1), :who, :attachment, :who)",
                     {{"who", i < 6 ? secretary : doctor}, {"attachment", 900000000 + i}}, &error),
                 qPrintable(error));
    // Counts only the rows inserted above for the given account, selected by their attachment
    // range, so live rows do not affect the numbers.
    auto rows = [&](const QString& account) {
        QVariant count;
        adminConnection_->scalar("SELECT COUNT(*) FROM TB_INFO_PC WHERE COMPTE = :a AND "
                                 "ATTACHMENT >= 900000000",
                                 {{"a", account}}, &count, &error);
        return count.toInt();
    };
    QCOMPARE(rows(secretary), 6);

    // Opening her connection is enough for her own dead rows to go.
    auto her = login("SECRETAIRE");
    QVERIFY2(her->isOpen(), qPrintable(her->lastError()));
    QCOMPARE(rows(secretary), 0);
    // Whether his connection lives is not hers to see.
    QCOMPARE(rows(doctor), 1);
    // Even an explicit clean-up run through her connection leaves his dead row alone.
    QVERIFY2(UserQueries::removeDeadWorkstations(her.get(), &error, true), qPrintable(error));
    QCOMPARE(rows(doctor), 1);

    // The administrator's login removes the remaining dead row, while the live doctor connection's
    // row stays.
    auto administrator = login("ADMINISTRATEUR");
    QVERIFY2(administrator->isOpen(), qPrintable(administrator->lastError()));
    QCOMPARE(rows(doctor), 0);
    QVariant stays;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_INFO_PC WHERE ID = :id",
                                     {{"id", liveId}}, &stays, &error));
    QCOMPARE(stays.toInt(), 1);
}

// A server that dies runs no disconnect trigger: its connections' rows outlive them, and
// used to pile up at every crash, until the first connection after the restart clears them.
void TestDatabaseAccounts::rowsOfAServerThatDiedGo() {
    PrivateServer crashing;
    QVERIFY2(crashing.isValid(), qPrintable(crashing.error()));
    // Connects with the crashing server's own parameters, without going through login().
    auto connect = [&crashing](const QString& name) {
        auto connection = std::make_unique<db::Connection>(name);
        const db::ConnectionParams params = crashing.params();
        connection->setServer(params.server);
        connection->setDatabase(params.database);
        connection->setLogin(params.user, params.password);
        connection->open();
        return connection;
    };
    QString error;
    // Two rounds, each leaving three labelled rows on a server that is killed before any
    // disconnect trigger can run, then restarted.
    for (int crash = 0; crash < 2; ++crash) {
        std::vector<std::unique_ptr<db::Connection>> workstations;
        for (int i = 0; i < 3; ++i) {
            workstations.push_back(connect(QStringLiteral("crash-%1-%2").arg(crash).arg(i)));
            QVERIFY2(workstations.back()->isOpen(), qPrintable(workstations.back()->lastError()));
            QVERIFY2(UserQueries::labelWorkstation(workstations.back().get(), "SECRETAIRE", &error),
                     qPrintable(error));
        }
        crashing.kill();
        // The connection objects are released only after the kill, while the server is down.
        workstations.clear();
        QVERIFY2(crashing.start(), qPrintable(crashing.error()));
    }
    auto next = connect("after-the-crashes");
    QVERIFY2(next->isOpen(), qPrintable(next->lastError()));
    QVariant rows;
    QVERIFY2(next->scalar("SELECT COUNT(*) FROM TB_INFO_PC", {}, &rows, &error), qPrintable(error));
    // The six leftover rows are gone, and the one row left is the new connection's own.
    QCOMPARE(rows.toInt(), 1);
}

// A profile that may write the bills pays through the journal's trigger, which holds the
// rights the role lacks; the row names the account, and the role cannot take it back.
void TestDatabaseAccounts::paymentJournalledUnderTheAccount() {
    QString error;
    // GEN_ID(..., 0) reads the generator without advancing it. The bill therefore points at the
    // consultation inserted just before it, which advanced the generator by 1.
    const QString bill = "INSERT INTO TB_SUIVI_REG (CODE_SUIVI_REG, CODE_CONSULTATION, "
                         "CODE_PATIENT, TOTAL) VALUES (GEN_ID(GEN_TB_SUIVI_REG_ID, 1), "
                         "GEN_ID(GEN_TB_CONSULTATION_ID, 0), '77/2026', 1500)";
    QVERIFY2(
        adminConnection_->exec("INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, "
                               "PRENOM_PATIENT, SEXE, DATE_NAISSANCE) VALUES ('77/2026', "
                               "'JOURNAL', 'LEA', 'FEMININ', '1990-01-01')",
                               {}, &error) &&
            adminConnection_->exec("INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, "
                                   "CODE_PATIENT, MOTIFS_CONSULTATION) VALUES "
                                   "(GEN_ID(GEN_TB_CONSULTATION_ID, 1), '77/2026', 'CONTROLE')",
                                   {}, &error) &&
            adminConnection_->exec(bill, {}, &error),
        qPrintable(error));
    auto secretary = login("SECRETAIRE");
    QVERIFY2(secretary->isOpen(), qPrintable(secretary->lastError()));
    // The payment mode is set first, and the update of the paid amount then makes the trigger
    // write a journal row with that mode.
    QVERIFY2(BillingQueries::setPaymentMode(secretary.get(), "VIREMENT", &error) &&
                 secretary->exec("UPDATE TB_SUIVI_REG SET VERSEMENT = 800 WHERE CODE_PATIENT = "
                                 "'77/2026'",
                                 {}, &error),
             qPrintable(error));
    QVariant row;
    QVERIFY(adminConnection_->scalar(
        "SELECT V.MODE_PAIEMENT || ' ' || V.UTILISATEUR || ' ' || CAST(V.MONTANT AS VARCHAR(20)) "
        "FROM TB_VERSEMENT V JOIN TB_SUIVI_REG S ON S.CODE_SUIVI_REG = V.CODE_SUIVI_REG WHERE "
        "S.CODE_PATIENT = '77/2026'",
        {}, &row, &error));
    // The amount is cast to text with four decimals, so 800 reads "800.0000".
    QCOMPARE(row.toString(), "VIREMENT " + users_.at("SECRETAIRE") + " 800.0000");
    // The secretary cannot delete the journal row the trigger wrote for her, and the refusal names
    // the cash journal.
    QVERIFY(!secretary->exec("DELETE FROM TB_VERSEMENT", {}, &error));
    QVERIFY2(error.contains("journal de caisse"), qPrintable(error));
}

// Every profile reads and reports through the procedure; none changes a journal row, not
// even the administrator, whose RDB$ADMIN holds every right the server grants.
void TestDatabaseAccounts::journalIsNobodysToRewrite_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    for (const QString who : {"SECRETAIRE", "MEDECIN", "ADMINISTRATEUR"}) {
        const QByteArray tag = who.toLatin1();
        QTest::newRow(tag + " inserts")
            << who
            << "INSERT INTO TB_JOURNAL (CODE_JOURNAL, DATE_EVENEMENT, UTILISATEUR, NATURE) "
               "VALUES (GEN_ID(GEN_TB_JOURNAL_ID, 1), CURRENT_TIMESTAMP, 'PERSONNE', "
               "'CONNEXION')"
            << false;
        QTest::newRow(tag + " changes")
            << who << "UPDATE TB_JOURNAL SET UTILISATEUR = 'PERSONNE'" << false;
        QTest::newRow(tag + " deletes") << who << "DELETE FROM TB_JOURNAL" << false;
        // The block sets the context value an archive would set and then deletes. It is still
        // refused for every profile.
        QTest::newRow(tag + " deletes as an archive would")
            << who
            << "EXECUTE BLOCK AS BEGIN RDB$SET_CONTEXT('USER_TRANSACTION', "
               "'JOURNAL_ARCHIVE_AVANT', '2100-01-01'); DELETE FROM TB_JOURNAL; END"
            << false;
        QTest::newRow(tag + " reports a read")
            << who
            << "EXECUTE PROCEDURE P_JOURNAL_LECTURE('CONSULTATION', 'TB_PATIENT', '77/2026', "
               "'77/2026', 'Fiche du patient', NULL)"
            << true;
        QTest::newRow(tag + " passes a change off as a read")
            << who
            << "EXECUTE PROCEDURE P_JOURNAL_LECTURE('SUPPRESSION', 'TB_PATIENT', '77/2026', "
               "'77/2026', NULL, NULL)"
            << false;
        // The triggers' writing procedure is tried for every profile except the administrator.
        if (who != "ADMINISTRATEUR")
            QTest::newRow(tag + " writes through the triggers' procedure")
                << who
                << "EXECUTE PROCEDURE P_JOURNAL_ECRIRE('SUPPRESSION', 'TB_PATIENT', '77/2026', "
                   "'77/2026', NULL, NULL)"
                << false;
        // Only the administrator may read the journal directly.
        QTest::newRow(tag + " reads")
            << who << "SELECT * FROM TB_JOURNAL" << (who == "ADMINISTRATEUR");
    }
}

void TestDatabaseAccounts::journalIsNobodysToRewrite() {
    QFETCH(QString, who);
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    auto connection = login(who);
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    QVariant before;
    QString error;
    // Counts events not written as PERSONNE, taken on the administrator's connection before the
    // statement runs.
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_JOURNAL WHERE UTILISATEUR <> "
                                     "'PERSONNE'",
                                     {}, &before, &error));
    const bool ran = connection->beginTransaction() && connection->exec(statement, {}, &error) &&
                     connection->commit();
    if (!ran && error.isEmpty())
        error = connection->lastError();
    connection->rollback();
    QVERIFY2(ran == allowed, qPrintable(error));
    QVariant after;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_JOURNAL WHERE UTILISATEUR <> "
                                     "'PERSONNE'",
                                     {}, &after, &error));
    // The count may grow, since an allowed read report adds an event, but it never shrinks: no
    // event was deleted or renamed.
    QVERIFY(after.toLongLong() >= before.toLongLong());
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_JOURNAL WHERE UTILISATEUR = "
                                     "'PERSONNE'",
                                     {}, &after, &error));
    // No insert or update that names PERSONNE reached the journal.
    QCOMPARE(after.toInt(), 0);
}

// A payment changed by hand, as with isql-fb, under each profile's own account: the
// journal names him and says what the amount was and became.
void TestDatabaseAccounts::paymentChangeJournalledWithOldAndNew_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<int>("amount");
    QTest::newRow("secretary") << "SECRETAIRE" << 300;
    QTest::newRow("doctor") << "MEDECIN" << 450;
    QTest::newRow("administrator") << "ADMINISTRATEUR" << 1200;
}

void TestDatabaseAccounts::paymentChangeJournalledWithOldAndNew() {
    QFETCH(QString, who);
    QFETCH(int, amount);
    QString error;
    QVariant bill;
    QVERIFY2(
        adminConnection_->scalar("SELECT MAX(CODE_SUIVI_REG) FROM TB_SUIVI_REG", {}, &bill, &error),
        qPrintable(error));
    QVERIFY2(!bill.isNull(), "no bill to pay");
    QVariant old;
    // Cast to four decimals so the old value prints as the journal writes it. A bill never paid
    // gives null, which the journal writes as "(vide)".
    QVERIFY(adminConnection_->scalar("SELECT CAST(VERSEMENT AS NUMERIC(18, 4)) FROM "
                                     "TB_SUIVI_REG WHERE CODE_SUIVI_REG = :b",
                                     {{"b", bill}}, &old, &error));
    auto connection = login(who);
    QVERIFY2(connection->isOpen(), qPrintable(connection->lastError()));
    QVERIFY2(connection->exec("UPDATE TB_SUIVI_REG SET VERSEMENT = :v WHERE CODE_SUIVI_REG = :b",
                              {{"v", amount}, {"b", bill}}, &error),
             qPrintable(error));
    QVariant row;
    QVERIFY(adminConnection_->scalar(
        "SELECT FIRST 1 UTILISATEUR || '|' || PROFIL || '|' || NATURE || '|' || DETAIL FROM "
        "TB_JOURNAL WHERE TABLE_NOM = 'TB_SUIVI_REG' AND CLE = :b ORDER BY CODE_JOURNAL DESC",
        {{"b", bill.toString()}}, &row, &error));
    // The administrator's account carries the profile's own name; the other profiles use the
    // suffixed user from users_.
    const QString account = who == "ADMINISTRATEUR" ? who : users_.at(who);
    // For example, the secretary's row after the 800 paid earlier is
    // "<user>|SECRETAIRE|MODIFICATION|VERSEMENT : 800.0000 → 300.0000".
    QCOMPARE(row.toString(),
             account + '|' + who + "|MODIFICATION|VERSEMENT : " +
                 (old.isNull() ? QString("(vide)") : QString::number(old.toDouble(), 'f', 4)) +
                 " → " + QString::number(amount) + ".0000");
}

// The archive is the server's administrator's: the journal lets him, and no one else, delete
// what is older than the date the archive names, once a proved backup holds it.
void TestDatabaseAccounts::archiveByTheServerAdministratorOnly() {
    QString error;
    QVariant total;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_JOURNAL", {}, &total, &error));
    QVERIFY(total.toLongLong() > 0);
    QTemporaryDir backups;
    const QString file = backups.filePath("journal.fbk");
    qint64 moved = 0;
    // The administrator of the practice holds RDB$ADMIN, not the server: refused.
    db::ConnectionParams practiceAdmin = admin_;
    practiceAdmin.user = "ADMINISTRATEUR";
    practiceAdmin.password = "admin";
    // The cut-off date is tomorrow, so every event so far would qualify. The practice
    // administrator is still refused.
    QVERIFY(!AdminTool::archiveJournal(practiceAdmin, true, QDate::currentDate().addDays(1), file,
                                       &moved, &error));
    QVariant still;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_JOURNAL", {}, &still, &error));
    // The refused archive deleted nothing, although events may have been added meanwhile.
    QVERIFY(still.toLongLong() >= total.toLongLong());

    QVERIFY2(AdminTool::archiveJournal(admin_, true, QDate::currentDate().addDays(1), file, &moved,
                                       &error),
             qPrintable(error));
    // Every event older than tomorrow moved: at least the count taken before, plus any added
    // since.
    QVERIFY(moved >= total.toLongLong());
    QVERIFY(QFileInfo(file).size() > 0);
    QVariant left;
    QVERIFY(adminConnection_->scalar("SELECT LIST(NATURE) FROM TB_JOURNAL", {}, &left, &error));
    // LIST joins every NATURE value, so a result of exactly "ARCHIVAGE" means the only event left
    // is the one recording the archive.
    QCOMPARE(left.toString(), QString("ARCHIVAGE"));
    QVERIFY(adminConnection_->scalar("SELECT UTILISATEUR || ' ' || DETAIL FROM TB_JOURNAL", {},
                                     &left, &error));
    // That event names the server administrator in capitals, then the number of events moved, and
    // ends with the backup file's path.
    QVERIFY2(left.toString().startsWith(admin_.user.toUpper() + ' ' + QString::number(moved)) &&
                 left.toString().endsWith(file),
             qPrintable(left.toString()));
}

// As the server's administrator runs it: accounts for the users that have none, their
// temporary passwords printed once.
void TestDatabaseAccounts::upgradeFromTheCommandLine() {
    const QString name = "UPGRADE" + suffix_;
    QString error;
    // A users row without an account, as in temporaryPasswordMustBeChanged, but upgraded through
    // the command line this time.
    QVERIFY2(
        UserQueries::addUser(adminConnection_.get(), name, "hash", profileCode("MEDECIN"), &error),
        qPrintable(error));
    users_["UPGRADE"] = name;
    QString out;
    QString err;
    QCOMPARE(upgrade(admin_.database, {}, &out, &err), int(AdminTool::Ok));
    const QRegularExpression issued(name + " : (\\S+)");
    const QRegularExpressionMatch match = issued.match(out);
    QVERIFY2(match.hasMatch(), qPrintable(out + err));
    // Exactly one " : " in the output: only this user was issued a password, since the users added
    // earlier already hold accounts.
    QCOMPARE(out.count(" : "), 1);
    auto first = connectAs(name, match.captured(1), "PROFIL_MEDECIN");
    QVERIFY2(first->isOpen(), qPrintable(first->lastError()));
    bool mustChange = false;
    QVERIFY(UserQueries::mustChangePassword(first.get(), &mustChange, &error));
    QVERIFY(mustChange);
}

// The backup as the README sets it up, on the guarded database: root's crontab runs
// vireon-admin with the server's administrator named in a file only root reads. Run as the
// real program, through the shell, as cron runs the line.
void TestDatabaseAccounts::nightlyBackupOfAGuardedDatabase() {
    QTemporaryDir backups;
    const QString conf = backups.filePath("backup.conf");
    {
        QFile file(conf);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("# The server's administrator, as Debian keeps SYSDBA's\n\n"
                                  "ISC_USER=%1\nISC_PASSWORD=\"%2\"\n")
                       .arg(admin_.user, admin_.password)
                       .toUtf8());
        QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    }
    // The tool takes server and database together in the form "server:path".
    const QString target = admin_.server + ':' + admin_.database;
    struct Run {
        // Stays -1 when the process does not finish within the 300000 ms (five-minute) wait.
        int code = -1;
        QString out;
        QString err;
    };
    auto shell = [](const QString& line) {
        QProcess process;
        // cron's environment: no login of anyone's in it.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* variable : {"ISC_USER", "ISC_PASSWORD", "VIREON_DB_PASSWORD"})
            environment.remove(variable);
        process.setProcessEnvironment(environment);
        process.start("/bin/sh", {"-c", line});
        Run run;
        if (!process.waitForFinished(300000))
            return run;
        run.code = process.exitCode();
        run.out = QString::fromUtf8(process.readAllStandardOutput());
        run.err = QString::fromUtf8(process.readAllStandardError());
        return run;
    };
    // The path of the built tool, given to the test at build time.
    const QString tool = QStringLiteral(VIREON_ADMIN);
    // The name that $(date +%F) produces in the shell lines below: vireon-<ISO date>.fbk in the
    // backup directory.
    const QString today =
        backups.filePath("vireon-" + QDate::currentDate().toString(Qt::ISODate) + ".fbk");

    // As the README had it: the shared login may not back a guarded database up, and the
    // message says who may.
    Run run = shell(tool + " backup " + target + " " + backups.path() + "/vireon-$(date +%F).fbk");
    // Without --credentials the tool exits with 1, and no backup file appears.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("seuls l'administrateur du serveur") &&
                 run.err.contains("--credentials"),
             qPrintable(run.err));
    QVERIFY(!QFile::exists(today));

    // As it has it now; cron turns the line's \% into %.
    run = shell(tool + " backup " + target + " " + backups.path() +
                "/vireon-$(date +%F).fbk --credentials " + conf);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVERIFY2(run.out.startsWith("Sauvegarde vérifiée : " + today), qPrintable(run.out));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // Its owner's alone: no group or other bit.
    QCOMPARE(int(QFile::permissions(today) & 0x0077), 0);
    // The server administrator's password from the file appears in neither stream.
    QVERIFY(!(run.out + run.err).contains(admin_.password));

    // The administrator learns when it was made; the other profiles may not read it.
    QDateTime last;
    QString error;
    auto administrator = login("ADMINISTRATEUR");
    QVERIFY2(administrator->isOpen(), qPrintable(administrator->lastError()));
    QVERIFY2(AdminQueries::lastProvedBackup(administrator.get(), &last, &error), qPrintable(error));
    const QDateTime now = QDateTime::currentDateTime();
    // The backup recorded must be less than 300 seconds from now.
    QVERIFY2(qAbs(last.secsTo(now)) < 300, qPrintable(last.toString(Qt::ISODate)));
    // A backup exactly two days old is not overdue; one minute more makes it overdue. With no
    // backup known, as with the null QDateTime, it always counts as overdue.
    QVERIFY(!AdminQueries::backupOverdue(last, now.addDays(2)));
    QVERIFY(AdminQueries::backupOverdue(last, now.addDays(2).addSecs(60)));
    QVERIFY(AdminQueries::backupOverdue(QDateTime(), now));
    auto her = login("SECRETAIRE");
    QVERIFY2(her->isOpen(), qPrintable(her->lastError()));
    // The secretary's profile is refused the date of the last backup.
    QVERIFY(!AdminQueries::lastProvedBackup(her.get(), &last, &error));

    // A file that others may read does not give the server's administrator away.
    QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadOther));
    run = shell(tool + " backup " + target + " " + backups.filePath("autre.fbk") +
                " --credentials " + conf);
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("chmod 600"), qPrintable(run.err));
    QVERIFY(!QFile::exists(backups.filePath("autre.fbk")));
    QVERIFY(QFile::setPermissions(conf, QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    // generate, refused to the shared login, works for the server's administrator.
    QVariant before;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_PATIENT", {}, &before, &error));
    run = shell(tool + " generate " + target + " --patients 5");
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains("seuls l'administrateur du serveur"), qPrintable(run.err));
    // With credentials, generate adds exactly the five patients asked for.
    run = shell(tool + " generate " + target + " --patients 5 --credentials " + conf);
    QVERIFY2(run.code == 0, qPrintable(run.err));
    QVariant after;
    QVERIFY(adminConnection_->scalar("SELECT COUNT(*) FROM TB_PATIENT", {}, &after, &error));
    QCOMPARE(after.toInt(), before.toInt() + 5);
}

int TestDatabaseAccounts::upgrade(const QString& database, const QStringList& options, QString* out,
                                  QString* err) {
    out->clear();
    err->clear();
    QTextStream outStream(out);
    QTextStream errStream(err);
    // The callback ignores the prompt text, writes the server administrator's password into the
    // line it is given, and reports success.
    AdminTool tool(outStream, errStream, [this](const QString&, QString* line) {
        *line = admin_.password;
        return true;
    });
    // The fixed arguments come first and options are appended, so a test's extra flags such as
    // --backup follow the server password.
    return tool.run(QStringList{"upgrade", admin_.server + ':' + database, "--server-user",
                                admin_.user, "--server-password", "-"} +
                    options);
}

// Every row of every table, as text; TB_INFO_PC is left out, its rows being the connections
// of the moment.
QMap<QString, QStringList> TestDatabaseAccounts::everyRow(const QString& database,
                                                          const QString& user,
                                                          const QString& password) {
    QMap<QString, QStringList> rows;
    auto connection = connectAs(user, password, {}, database);
    QSqlQuery tables(connection->handle());
    // Only user tables, not system tables or views.
    tables.exec("SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS WHERE "
                "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL");
    while (tables.next()) {
        const QString table = tables.value(0).toString();
        if (table == "TB_INFO_PC")
            continue;
        QSqlQuery query(connection->handle());
        query.exec("SELECT * FROM " + table);
        // Operator[] creates the entry even for an empty table, so an empty table still appears,
        // with an empty list.
        QStringList& texts = rows[table];
        while (query.next()) {
            QStringList values;
            for (int column = 0; column < query.record().count(); ++column)
                values << query.value(column).toString();
            texts << values.join('|');
        }
        // Rows are sorted so the comparisons do not depend on the order the server returns them
        // in.
        texts.sort();
    }
    return rows;
}

// A database that the shared login created moves to the server's administrator with every
// row, under its name: the shared login then lists the users and nothing more.
void TestDatabaseAccounts::takeoverOfASharedLoginsDatabase() {
    QString out;
    QString err;
    const QString database = "bd_Vireon";
    const QString backup = dir_.filePath("avant-reprise.fbk");
    {
        // This open workstation connection makes the upgrade refuse with a request to close the
        // application on every workstation. The connection closes at the end of the scope.
        auto workstation =
            connectAs(DatabaseLogin::user(), DatabaseLogin::password(), {}, database);
        QVERIFY(workstation->isOpen());
        DemoData::Summary loaded;
        QString error;
        QVERIFY2(DemoData::load(workstation->handle(), "secretaire", "docteur",
                                QDate::currentDate(), &loaded, &error),
                 qPrintable(error));
        QCOMPARE(upgrade(database, {"--backup", backup}, &out, &err), int(AdminTool::Failed));
        QVERIFY2(err.contains("fermez Vireon sur chaque poste"), qPrintable(err));
    }
    // The refused run had already written the backup, so removing it lets the next check show that
    // a run without --backup writes none.
    QVERIFY(QFile::remove(backup));
    QCOMPARE(upgrade(database, {}, &out, &err), int(AdminTool::Failed));
    QVERIFY2(err.contains("appartiennent à VIREON") && err.contains("--backup"), qPrintable(err));
    QVERIFY(!QFile::exists(backup));

    // Read by the owner before, by the administrator after.
    QMap<QString, QStringList> before =
        everyRow(database, DatabaseLogin::user(), DatabaseLogin::password());
    QVERIFY(before.value("TB_PATIENT").size() > 0);

    // A workstation that connects during the copy stops the takeover before anything is
    // replaced: the database stays the shared login's, row for row.
    {
        db::ConnectionParams owner = server_.params();
        db::ConnectionParams admin = admin_;
        admin.database = database;
        bool connected = false;
        // Called during the copy. The first call opens a shared-login connection, and later calls
        // do nothing once one has opened.
        auto progress = [&](qint64, qint64) {
            if (!connected)
                connected =
                    connectAs(DatabaseLogin::user(), DatabaseLogin::password(), {}, database)
                        ->isOpen();
        };
        Backup::Contents moved;
        QString error;
        QVERIFY(!Takeover::run(owner, admin, backup, progress, &moved, &error));
        QVERIFY(connected);
        QVERIFY2(error.startsWith("La base a changé pendant la reprise"), qPrintable(error));
        QCOMPARE(everyRow(database, DatabaseLogin::user(), DatabaseLogin::password()), before);
    }

    QCOMPARE(upgrade(database, {"--backup", backup}, &out, &err), int(AdminTool::Ok));
    QVERIFY2(out.contains("Base reprise par " + admin_.user), qPrintable(out + err));
    QVERIFY(QFileInfo(backup).size() > 0);
    // The accounts hold the passwords now: the table keeps none, and the users given a
    // temporary one must change it.
    QMap<QString, QStringList> after = everyRow(database, admin_.user, admin_.password);
    // The takeover adds this table of user/account links. It is taken out of after because before
    // has no rows for it.
    QCOMPARE(after.take("TB_UTILISATEUR_COMPTE"), QStringList({"2|1", "3|1"}));
    QStringList users = before.take("TB_UTILISATEURS");
    for (QString& row : users)
        row = row.section('|', 0, 1) + "||" + row.section('|', 3);
    QCOMPARE(after.take("TB_UTILISATEURS"), users);
    // Dropped from before as well, so the remaining tables compare one to one.
    before.remove("TB_UTILISATEUR_COMPTE");
    // The copy keeps every event; the accounts' set-up after it adds its own.
    const QStringList eventsBefore = before.take("TB_JOURNAL");
    const QStringList eventsAfter = after.take("TB_JOURNAL");
    // Every event from before is still there; the account set-up may have added others.
    for (const QString& event : eventsBefore)
        QVERIFY2(eventsAfter.contains(event), qPrintable(event));
    QCOMPARE(after, before);

    auto shared = connectAs(DatabaseLogin::user(), DatabaseLogin::password(), {}, database);
    QVERIFY2(shared->isOpen(), qPrintable(shared->lastError()));
    QString error;
    // After the takeover the shared login is refused the patients but can still read the user
    // list.
    QVERIFY(!shared->exec("SELECT * FROM TB_PATIENT", {}, &error));
    QVERIFY2(shared->exec("SELECT * FROM V_UTILISATEURS", {}, &error), qPrintable(error));

    // The demo's doctor gets an account with a temporary password; the generators carried
    // over, his new patient takes the next number.
    const QRegularExpressionMatch issued = QRegularExpression("DOCTEUR : (\\S+)").match(out);
    QVERIFY2(issued.hasMatch(), qPrintable(out));
    auto doctor = connectAs("DOCTEUR", issued.captured(1), "PROFIL_MEDECIN", database);
    QVERIFY2(doctor->isOpen(), qPrintable(doctor->lastError()));
    QVariant highest;
    QVERIFY2(doctor->scalar("SELECT MAX(CODE_PATIENT_INT) FROM TB_PATIENT", {}, &highest, &error),
             qPrintable(error));
    QVariant next;
    QVERIFY2(
        doctor->scalar("SELECT GEN_ID(GEN_TB_PATIENT_ID, 0) FROM RDB$DATABASE", {}, &next, &error),
        qPrintable(error));
    // The patient generator is at least the highest patient number, so a new patient does not
    // reuse a number.
    QVERIFY(next.toLongLong() >= highest.toLongLong());

    // Done once: run again, there is nothing to take over.
    QCOMPARE(upgrade(database, {}, &out, &err), int(AdminTool::Ok));
    // The second run succeeds without taking anything over, and its output does not mention a
    // takeover.
    QVERIFY2(!out.contains("reprise"), qPrintable(out));
}

void TestDatabaseAccounts::namesThatCannotBeAccounts_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("capitals") << "SECRETAIRE" << true;
    QTest::newRow("digits and underscore") << "DR_MARTIN2" << true;
    // Thirty characters is the longest name accepted, and thirty-one is refused.
    QTest::newRow("thirty") << QString(30, 'A') << true;
    QTest::newRow("thirty-one") << QString(31, 'A') << false;
    QTest::newRow("quote") << "A\" PASSWORD 'x" << false;
    QTest::newRow("blank") << "JEAN PAUL" << false;
    QTest::newRow("accent") << "HÉLÈNE" << false;
    QTest::newRow("lower case") << "martin" << false;
    QTest::newRow("digit first") << "2MARTIN" << false;
    QTest::newRow("empty") << "" << false;
}

void TestDatabaseAccounts::namesThatCannotBeAccounts() {
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(DatabaseAccounts::isValidName(name), valid);
    if (valid)
        return;
    QString error;
    // An invalid name never becomes an account. The error is exactly the message isValidName's
    // counterpart gives for that name.
    QVERIFY(
        !DatabaseAccounts::createAccount(adminConnection_.get(), name, "x", "SECRETAIRE", &error));
    QCOMPARE(error, DatabaseAccounts::invalidNameMessage(name));
}

VIREON_TEST_MAIN(TestDatabaseAccounts)
#include "tst_databaseaccounts.moc"
