/*
 * Exercises UserQueries' look-ups and writes against one TestDatabase shared by every slot. Qt
 * Test runs the slots in declaration order, so rows one slot adds stay for the next. initTestCase
 * opens the "users" connection and seeds two users with profiles through AdminTool, plus one raw
 * row, code 99, that has no profile; the administrator is already present. Later slots open extra
 * connections to stand for other workstations. They check that per-connection rows in TB_INFO_PC
 * stay separate, and that a lock held by one connection makes another's administrator change fail
 * with the lock-wait message.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "db/Sql.h"
#include "db/StatementWatch.h"

#include "admin/AdminTool.h"
#include "common/PasswordHash.h"
#include "common/Text.h"
#include "data/UserQueries.h"

// The login's look-ups on a practice with the administrator and two more users.
class TestUserQueries : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void profileOfUser_data();
    void profileOfUser();
    void loginRow();
    void passwordHashAndWorkstationLabel();
    void deadWorkstationsAreRemoved();
    void administratorChangesTakeTurns();

private:
    // Raw checks use the handle of the same connection UserQueries is given, so session-scoped
    // values such as the USER_SESSION context read that connection's row.
    QSqlDatabase sql() const { return connection_->handle(); }

    // The connection is opened on database_, so cleanupTestCase resets connection_ first and the
    // database after it.
    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestUserQueries::initTestCase() {
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("users");
    QVERIFY(connection_->isOpen());
    QString error;
    QVERIFY2(AdminTool::addUser(sql(), "SECRETAIRE", "pw", "SECRETAIRE", &error),
             qPrintable(error));
    QVERIFY2(AdminTool::addUser(sql(), "DOCTEUR", "pw", "MEDECIN", &error), qPrintable(error));
    // A user whose profile was never given.
    VERIFY_SQL(sql(), "INSERT INTO TB_UTILISATEURS (CODE_UTILISATEUR, NOM_UTILISATEUR, MDP) "
                      "VALUES (99, 'STAGIAIRE', 'x')");
}

void TestUserQueries::cleanupTestCase() {
    connection_.reset();
    database_.reset();
}

void TestUserQueries::profileOfUser_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("profile");

    QTest::newRow("administrator") << "ADMINISTRATEUR"
                                   << "ADMINISTRATEUR";
    QTest::newRow("doctor") << "DOCTEUR"
                            << "MEDECIN";
    // Look-up is case-sensitive: lowercase "docteur" finds nobody, yet the call still succeeds
    // with an empty profile.
    QTest::newRow("names are exact") << "docteur"
                                     << "";
    QTest::newRow("unknown") << "PERSONNE"
                             << "";
    // STAGIAIRE exists but has no CODE_PROFIL, so, like an unknown name, it yields an empty string
    // rather than an error.
    QTest::newRow("without profile") << "STAGIAIRE"
                                     << "";
    // A quote in the name must not break the query: the call succeeds and finds no one.
    QTest::newRow("quote") << "O'NEIL"
                           << "";
}

void TestUserQueries::profileOfUser() {
    QFETCH(QString, user);
    QFETCH(QString, profile);
    // Starting from "unset" proves the call always writes its output, clearing it to empty when
    // nothing matches.
    QString name = "unset";
    QString error;
    QVERIFY2(UserQueries::profileOfUser(connection_.get(), user, &name, &error), qPrintable(error));
    QCOMPARE(name, profile);
}

void TestUserQueries::loginRow() {
    UserQueries::LoginRow row;
    QString error;
    QVERIFY2(UserQueries::loginRow(connection_.get(), "SECRETAIRE", &row, &error),
             qPrintable(error));
    QVERIFY(row.found);
    // storedPassword holds the hash AdminTool wrote, so only PasswordHash::verify can compare it
    // with "pw".
    QVERIFY(PasswordHash::verify("pw", row.storedPassword));
    QString profile;
    // codeProfil resolves back through profileName to the profile AdminTool assigned.
    QVERIFY(UserQueries::profileName(connection_.get(), row.codeProfil, &profile, &error));
    QCOMPARE(profile, QString("SECRETAIRE"));

    // row is reused from the hit above, so found false and an empty password show that loginRow
    // resets the whole row on a miss; a miss is still a successful call.
    QVERIFY(UserQueries::loginRow(connection_.get(), "PERSONNE", &row, &error));
    QVERIFY(!row.found);
    QVERIFY(row.storedPassword.isEmpty());
}

void TestUserQueries::passwordHashAndWorkstationLabel() {
    QString error;
    const QString hash = PasswordHash::hash("nouveau");
    // Code 99 is the profile-less row seeded in initTestCase; the stored MDP must equal the given
    // hash exactly.
    QVERIFY2(UserQueries::storePasswordHash(connection_.get(), 99, hash, &error),
             qPrintable(error));
    QCOMPARE(
        sqlValue(sql(), "SELECT MDP FROM TB_UTILISATEURS WHERE CODE_UTILISATEUR = 99").toString(),
        hash);

    // Only this connection's row takes the name; another workstation's keeps its own.
    auto other = database_->connect("other workstation");
    // Each connection's TB_INFO_PC row is found by the ID kept in its own USER_SESSION context
    // variable VALEUR, so labelling one connection must leave the other's row as it was.
    QVERIFY(UserQueries::labelWorkstation(other.get(), "SECRETAIRE", &error));
    QVERIFY2(UserQueries::labelWorkstation(connection_.get(), "DOCTEUR", &error),
             qPrintable(error));
    QCOMPARE(sqlValue(sql(), "SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = "
                             "RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')")
                 .toString(),
             QString("DOCTEUR"));
    QCOMPARE(sqlValue(other->handle(), "SELECT UTILISATEUR FROM TB_INFO_PC WHERE ID = "
                                       "RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')")
                 .toString(),
             QString("SECRETAIRE"));
}

void TestUserQueries::deadWorkstationsAreRemoved() {
    // A row left by a connection that died with the server, beside two live ones.
    auto other = database_->connect("other workstation");
    // This ATTACHMENT value belongs to no open connection, so the row counts as dead; its ID still
    // comes from the table's generator like any other row.
    VERIFY_SQL(sql(), "INSERT INTO TB_INFO_PC (ID, UTILISATEUR, ATTACHMENT) "
                      "VALUES (GEN_ID(GEN_TB_INFO_PC_ID, 1), 'FANTOME', 987654321)");
    const QString live = "SELECT COUNT(*) FROM TB_INFO_PC WHERE ATTACHMENT = :a";
    // Each connection's CURRENT_CONNECTION is the attachment value its own live row carries.
    const QVariant mine = sqlValue(sql(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    const QVariant theirs =
        sqlValue(other->handle(), "SELECT CURRENT_CONNECTION FROM RDB$DATABASE");
    QString error;
    QVERIFY2(UserQueries::removeDeadWorkstations(connection_.get(), &error), qPrintable(error));
    QCOMPARE(
        sqlValue(sql(), "SELECT COUNT(*) FROM TB_INFO_PC WHERE UTILISATEUR = 'FANTOME'").toInt(),
        0);
    // Exactly one row per live connection survives, the caller's own included; only the orphan is
    // removed.
    QCOMPARE(sqlValue(sql(), live, {{"a", mine}}).toInt(), 1);
    QCOMPARE(sqlValue(sql(), live, {{"a", theirs}}).toInt(), 1);
}

// Two workstations changing administrators take turns: while one holds the administrators'
// row, another's change waits, is told to try again, and changes nothing.
void TestUserQueries::administratorChangesTakeTurns() {
    QString error;
    QVERIFY2(AdminTool::addUser(sql(), "ADJOINT", "pw", "ADMINISTRATEUR", &error),
             qPrintable(error));
    const QString adminCount = "SELECT COUNT(*) FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON "
                               "P.CODE_PROFIL = U.CODE_PROFIL WHERE P.NOM_PROFIL = "
                               "'ADMINISTRATEUR'";
    auto other = database_->connect("other-workstation");
    QVERIFY(other->beginTransaction());
    // Updating the administrators' profile row to itself changes nothing, but the open transaction
    // holds the row until commit.
    QVERIFY2(other->exec("UPDATE TB_PROFIL SET NOM_PROFIL = NOM_PROFIL WHERE NOM_PROFIL = "
                         "'ADMINISTRATEUR'",
                         {}, &error),
             qPrintable(error));
    // The watch's limits are global, so they are saved here and restored at the end for the tests
    // that follow.
    const int cancelAfter = db::StatementWatch::cancelAfterMs();
    const int abortAfter = db::StatementWatch::abortAfterMs();
    // A 300 ms cancel limit lets the blocked statements give up quickly; the abort limit is left
    // unchanged.
    db::StatementWatch::setLimits(300, abortAfter);
    int secretary = 0;
    QVERIFY(UserQueries::profileCode(connection_.get(), "SECRETAIRE", &secretary, &error));
    UserQueries::UserChange result;
    // Both the change and the delete return false with the lock-wait message; the count still at 2
    // shows neither left a partial change.
    QVERIFY(
        !UserQueries::changeUser(connection_.get(), "ADJOINT", "h", secretary, &result, &error));
    QCOMPARE(Text::messageOf(error), db::lockWaitMessage());
    QVERIFY(!UserQueries::deleteUser(connection_.get(), "ADJOINT", &result, &error));
    QCOMPARE(Text::messageOf(error), db::lockWaitMessage());
    QCOMPARE(sqlValue(sql(), adminCount).toInt(), 2);

    QVERIFY(other->commit());
    // Once the other workstation commits, the same delete goes through, reports Done and leaves
    // one administrator.
    QVERIFY2(UserQueries::deleteUser(connection_.get(), "ADJOINT", &result, &error),
             qPrintable(error));
    QCOMPARE(result, UserQueries::UserChange::Done);
    QCOMPARE(sqlValue(sql(), adminCount).toInt(), 1);
    db::StatementWatch::setLimits(cancelAfter, abortAfter);
}

VIREON_TEST_MAIN(TestUserQueries)
#include "tst_userqueries.moc"
