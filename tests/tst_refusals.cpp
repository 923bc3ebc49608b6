/*
 * Checks that Refusals turns what the database refuses into one French sentence for the practice,
 * keeping the server's own text as details. initTestCase installs Refusals, opens a test database
 * and stores one patient and one consultation that the refused statements collide with.
 * statementsRefused runs each bad statement through db::exec and splits the error with
 * Text::messageOf and Text::detailsOf. connectionFailures calls Refusals::translate directly with
 * a code and a text, with no statement run.
 */
#include "fixture/TestDatabase.h"
#include "fixture/TestMain.h"

#include "common/Text.h"
#include "data/Refusals.h"
#include "db/Sql.h"

// What the database refuses, as the practice reads it: one sentence in its words, Firebird's
// text kept behind it for support.
class TestRefusals : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void statementsRefused_data();
    void statementsRefused();
    void connectionFailures_data();
    void connectionFailures();

private:
    // Valid only between initTestCase and cleanupTestCase, while connection_ is open.
    QSqlDatabase sql() const { return connection_->handle(); }

    std::unique_ptr<TestDatabase> database_;
    std::unique_ptr<db::Connection> connection_;
};

void TestRefusals::initTestCase() {
    // Refusals is installed before the database is opened and before any statement runs.
    Refusals::install();
    database_ = std::make_unique<TestDatabase>();
    connection_ = database_->connect("refusals");
    QVERIFY(connection_->isOpen());
    // The patient coded '1/2026' and its consultation 1 are what the duplicate code, the blocked
    // delete and the foreign-key cases run into.
    VERIFY_SQL(sql(), "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
                      "DATE_NAISSANCE) VALUES ('1/2026', 'MARTIN', 'LUC', 'MASCULIN', "
                      "'1980-01-01')");
    VERIFY_SQL(sql(), "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, "
                      "MOTIFS_CONSULTATION) VALUES (1, '1/2026', 'FIEVRE')");
}

void TestRefusals::cleanupTestCase() {
    // The connection is released before the database that made it.
    connection_.reset();
    database_.reset();
}

void TestRefusals::statementsRefused_data() {
    QTest::addColumn<QString>("statement");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("details"); // what Firebird's text keeps for support

    // No patient '9/2026' is stored, so the waiting-room row breaks its foreign key.
    QTest::newRow("waiting room entry of a file not stored")
        << "INSERT INTO TB_SALLE_ATTENTE (CODE, CODE_PATIENT) VALUES (1, '9/2026')"
        << "La fiche de ce patient n'est pas enregistrée : enregistrez-la avant de l'inscrire en "
           "salle d'attente"
        << "FK_SALLE_ATTENTE_PATIENT";
    // Consultation 1 refers to this patient, so the delete is refused.
    QTest::newRow("patient with consultations deleted")
        << "DELETE FROM TB_PATIENT WHERE CODE_PATIENT = '1/2026'"
        << "Ce patient a des consultations : sa fiche ne peut pas être supprimée"
        << "FK_CONSULTATION_PATIENT";
    QTest::newRow("patient code taken")
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE, "
           "DATE_NAISSANCE) VALUES ('1/2026', 'B', 'C', 'MASCULIN', '2000-01-01')"
        << "Un autre patient porte déjà ce code : il a sans doute été enregistré entre-temps sur "
           "un autre poste"
        << "PK_TB_PATIENT";
    // DATE_NAISSANCE is omitted. The message names the field as the user sees it, while the
    // details keep the column name.
    QTest::newRow("required field left empty")
        << "INSERT INTO TB_PATIENT (CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT, SEXE) "
           "VALUES ('2/2026', 'B', 'C', 'MASCULIN')"
        << "Le champ « Date de naissance » doit être renseigné"
        << "DATE_NAISSANCE";
    // 'MONSIEUR' has 8 characters and the message gives the column's limit of 6. The details keep
    // the server's truncation text.
    QTest::newRow("text longer than its column")
        << "UPDATE TB_PATIENT SET CIVILITE = 'MONSIEUR' WHERE CODE_PATIENT = '1/2026'"
        << "Un texte saisi est trop long pour son champ (6 caractères au plus)"
        << "string right truncation";
    // No doctor with code 77 is in the list.
    QTest::newRow("doctor unknown to the list")
        << "INSERT INTO TB_CONSULTATION (CODE_CONSULTATION, CODE_PATIENT, CODE_MEDECIN, "
           "MOTIFS_CONSULTATION) VALUES (2, '1/2026', 77, 'TOUX')"
        << "Ce médecin n'est pas dans la liste des médecins"
        << "FK_CONSULTATION_MEDECIN";
    QTest::newRow("user name taken")
        << "INSERT INTO TB_UTILISATEURS (CODE_UTILISATEUR, NOM_UTILISATEUR, MDP) "
           "VALUES (98, 'ADMINISTRATEUR', 'x')"
        << "Ce nom d'utilisateur existe déjà"
        << "UQ_UTILISATEURS_NOM";
    // The misspelled keyword gets the general message, and the server's own text follows it in the
    // details.
    QTest::newRow("unknown refusal: French first, Firebird's text behind")
        << "SELEC 1 FROM RDB$DATABASE"
        << "La base de données n'a pas pu faire l'opération demandée"
        << "Token unknown";
}

void TestRefusals::statementsRefused() {
    QFETCH(QString, statement);
    QFETCH(QString, message);
    QFETCH(QString, details);

    QString error;
    // exec returns false and fills error, which holds the message and then the details.
    QVERIFY(!db::exec(sql(), statement, {}, &error));
    QCOMPARE(Text::messageOf(error), message);
    // On failure the full details are printed, to show what the server actually said.
    QVERIFY2(Text::detailsOf(error).contains(details), qPrintable(Text::detailsOf(error)));
}

// What the driver reports when the connection itself fails; the texts are Firebird's.
void TestRefusals::connectionFailures_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");

    // Code -902 covers several failures: here the text decides between a lost connection, a
    // refused login and an unreachable server.
    QTest::newRow("server gone") << "-902"
                                 << "Error reading data from the connection."
                                 << db::lostConnectionMessage();
    // A -904 on a closed handle gets the same lost-connection message as the -902.
    QTest::newRow("connection closed under a window")
        << "-904"
        << "invalid database handle (no active connection)" << db::lostConnectionMessage();
    QTest::newRow("login refused")
        << "-902"
        << "Your user name and password are not defined. Ask your database administrator to set "
           "up a Firebird login."
        << "Le serveur de base de données refuse ce nom d'utilisateur ou ce mot de passe";
    QTest::newRow("no server") << "-902"
                               << "Unable to complete network request to host \"127.0.0.1\"."
                               << "Le serveur de base de données ne répond pas : vérifiez qu'il "
                                  "est démarré et que le réseau fonctionne";
    // The table named in the text picks what the profile may not read.
    QTest::newRow("right refused") << "-551"
                                   << "no permission for SELECT access to TABLE TB_CONSULTATION"
                                   << "Votre profil n'a pas le droit de lire les consultations";
    // The payments page's footer is the first of the payments it reads.
    QTest::newRow("right refused on the payments' totals")
        << "-551"
        << "no permission for SELECT access to TABLE TB_TOTAUX_REG"
        << "Votre profil n'a pas le droit de lire les règlements";
    // The account name is taken from the server's text into the message.
    QTest::newRow("another's account, not an administrator")
        << "-901"
        << "record not found for user: DOCTEUR"
        << "Le serveur ne trouve pas le compte DOCTEUR : il n'existe pas, ou seul un "
           "administrateur peut le changer";
    // The -551 on the accounts view and the two -607 texts below all get the same
    // administrator-only message.
    QTest::newRow("an account added, not an administrator")
        << "-551"
        << "add record error no permission for INSERT access to TABLE PLG$SRP_VIEW"
        << "Seul un administrateur peut créer, changer ou supprimer les comptes du serveur";
    QTest::newRow("a role given, not an administrator")
        << "-607"
        << "unsuccessful metadata update GRANT failed user SECRETAIRE is not a member of SQL "
           "role PROFIL_MEDECIN"
        << "Seul un administrateur peut créer, changer ou supprimer les comptes du serveur";
    QTest::newRow("a role taken back, not an administrator")
        << "-607"
        << "unsuccessful metadata update - REVOKE failed - Only SYSDBA or database owner can use "
           "GRANTED BY clause."
        << "Seul un administrateur peut créer, changer ou supprimer les comptes du serveur";
    QTest::newRow("a quiet attachment, neither administrator nor owner")
        << "-901"
        << "Unable to perform operation. You must be either SYSDBA or owner of the database"
        << "Seuls l'administrateur du serveur et le propriétaire de la base peuvent faire cela";
    // An unknown text falls back to the same general message as an unknown statement refusal.
    QTest::newRow("unknown") << "-901"
                             << "something else entirely"
                             << "La base de données n'a pas pu faire l'opération demandée";
}

void TestRefusals::connectionFailures() {
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QCOMPARE(Refusals::translate(code, text), message);
}

VIREON_TEST_MAIN(TestRefusals)
#include "tst_refusals.moc"
