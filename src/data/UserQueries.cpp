/*
 * Runs the SQL that reads and changes users, profiles and each profile's rights on the data areas.
 * Every function reports failure through its bool result and the error text. Lookups go through
 * Connection::scalar or a QSqlQuery on the connection's handle, and changes that must land
 * together run inside Connection::transact. Before giving a user another profile or deleting a
 * user, the code locks the administrators' profile row and then asks isLastAdministrator, so the
 * practice keeps one administrator. readRights turns the stored "O"/"N" flags into booleans, and
 * storeRight writes them back in the same form.
 */
#include "data/UserQueries.h"

#include "db/Connection.h"
#include "db/DataSet.h"
#include "db/Sql.h"
#include "db/StatementWatch.h"

#include <QSqlQuery>

#include <functional>

namespace UserQueries {

bool profileName(db::Connection* connection, const QVariant& codeProfil, QString* name,
                 QString* error) {
    QVariant value;
    // A code that matches no profile gives a null value, which becomes an empty name, and the call
    // still succeeds.
    if (!connection->scalar("Select nom_profil from tb_profil \n where code_profil = :profil",
                            {{"profil", codeProfil}}, &value, error))
        return false;
    *name = value.toString();
    return true;
}

bool profileOfUser(db::Connection* connection, const QString& user, QString* name, QString* error) {
    QVariant code;
    if (!connection->scalar("Select code_profil from tb_utilisateurs \n"
                            " where Nom_utilisateur = :Nom_Utilisateur",
                            {{"Nom_Utilisateur", user}}, &code, error))
        return false;
    // An unknown user looks up profile 0, which no profile has.
    return profileName(connection, code.toInt(), name, error);
}

bool listedUsers(db::Connection* connection, QStringList* names, QString* error) {
    names->clear();
    // The query runs on the connection's own handle, so it sees the same session and transaction
    // as the other statements.
    QSqlQuery query(connection->handle());
    if (!db::exec(query, "SELECT NOM_UTILISATEUR FROM V_UTILISATEURS", {}, error))
        return false;
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

bool listedDoctors(db::Connection* connection, QStringList* names, QString* error) {
    names->clear();
    QSqlQuery query(connection->handle());
    // The profile name is a literal in the SQL, so only users whose listed profile is exactly
    // MEDECIN are returned.
    if (!db::exec(query,
                  "SELECT NOM_UTILISATEUR FROM V_UTILISATEURS WHERE NOM_PROFIL = 'MEDECIN' "
                  "ORDER BY NOM_UTILISATEUR",
                  {}, error))
        return false;
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

bool listedProfile(db::Connection* connection, const QString& user, QString* name, QString* error) {
    QVariant value;
    if (!connection->scalar("SELECT NOM_PROFIL FROM V_UTILISATEURS WHERE NOM_UTILISATEUR = :nom",
                            {{"nom", user}}, &value, error))
        return false;
    *name = value.toString();
    return true;
}

bool mustChangePassword(db::Connection* connection, bool* mustChange, QString* error) {
    QVariant value;
    // V_MON_COMPTE describes the session's own account, so no user name is passed. A null or 0
    // flag means no change is required.
    if (!connection->scalar("SELECT MDP_A_CHANGER FROM V_MON_COMPTE", {}, &value, error))
        return false;
    *mustChange = value.toInt() != 0;
    return true;
}

bool loginRow(db::Connection* connection, const QString& user, LoginRow* row, QString* error) {
    *row = LoginRow();
    db::DataSet query(connection);
    query.setSql("Select code_utilisateur, MDP, code_profil from tb_utilisateurs \n"
                 " where Nom_utilisateur = :Nom_Utilisateur");
    query.setParam("Nom_Utilisateur", user);
    if (!query.open()) {
        *error = query.lastError();
        return false;
    }
    // No matching user is not an error. The caller tells it apart from a failed read by
    // row->found.
    if (query.isEmpty())
        return true;
    row->found = true;
    row->codeUtilisateur = query.value("CODE_UTILISATEUR");
    row->storedPassword = query.value("MDP").toString();
    row->codeProfil = query.value("CODE_PROFIL");
    return true;
}

bool storePasswordHash(db::Connection* connection, const QVariant& codeUtilisateur,
                       const QString& hash, QString* error) {
    return connection->exec("UPDATE TB_UTILISATEURS SET MDP = :mdp WHERE CODE_UTILISATEUR = :code",
                            {{"mdp", hash}, {"code", codeUtilisateur}}, error);
}

bool labelWorkstation(db::Connection* connection, const QString& user, QString* error) {
    return connection->exec("EXECUTE PROCEDURE P_POSTE_UTILISATEUR(:vutilisateur)",
                            {{"vutilisateur", user}}, error);
}

bool removeDeadWorkstations(db::Connection* connection, QString* error, bool ownOnly) {
    Q_UNUSED(ownOnly);
    return connection->exec("EXECUTE PROCEDURE P_POSTES_DISPARUS", {}, error);
}

// --- the users window -------------------------------------------------------------------

namespace {

const char* const kAdministrateur = "ADMINISTRATEUR";

// Runs the work in a transaction of its own: committed when it succeeds, rolled back
// otherwise. Work of another window still pending on the connection is not ours to commit.
// Changes that may leave the practice without an administrator take turns: each locks the
// administrators' profile row first, so that two workstations cannot each take away one of
// the last two. The row is locked as it is fetched, so the fetch is watched too.
bool lockAdministrators(db::Connection* connection, QString* error) {
    // The statement runs on the connection's handle, so the lock belongs to the transaction that
    // changeUser or deleteUser opened and is held until that transaction ends.
    QSqlQuery lock(connection->handle());
    db::StatementWatch watch(lock.driver());
    if (!db::exec(lock, "SELECT CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = :admin WITH LOCK",
                  {{"admin", kAdministrateur}}, error))
        return false;
    // A profile table with no ADMINISTRATEUR row yields no row and no error, which counts as
    // success. An error that comes while fetching is shown as the server's own text if the watch
    // saw the statement finish, and otherwise as the lock-wait message.
    if (!lock.next() && lock.lastError().isValid()) {
        *error = watch.outcome() == db::StatementWatch::Outcome::Finished
                     ? db::errorText(lock.lastError())
                     : db::lockWaitMessage();
        return false;
    }
    return true;
}

bool readRights(db::Connection* connection, const QString& sql, const QVariantMap& params,
                std::vector<AreaRight>* rights, QString* error) {
    rights->clear();
    QSqlQuery query(connection->handle());
    if (!db::exec(query, sql, params, error))
        return false;
    // Columns are read by position, in the order code, name, read flag, write flag. Only "O"
    // grants a right: a null flag, left by the LEFT JOIN for an area the profile has no row for,
    // becomes false.
    while (query.next()) {
        AreaRight right;
        right.codeTable = query.value(0).toInt();
        right.nomTable = query.value(1).toString();
        right.lire = query.value(2).toString() == "O";
        right.ecrire = query.value(3).toString() == "O";
        rights->push_back(right);
    }
    return true;
}

} // namespace

QStringList profileNames() {
    // The list is fixed here, not read from TB_PROFIL, and it is written in alphabetical order.
    return {"ADMINISTRATEUR", "ASSISTANT", "CONSULTANT", "MEDECIN", "SECRETAIRE"};
}

bool userNames(db::Connection* connection, QStringList* names, QString* error) {
    names->clear();
    QSqlQuery query(connection->handle());
    if (!db::exec(query, "Select nom_utilisateur from tb_utilisateurs", {}, error))
        return false;
    while (query.next())
        names->append(query.value(0).toString());
    return true;
}

namespace {
bool codeNames(db::Connection* connection, const QString& sql, QList<CodeName>* choices,
               QString* error) {
    choices->clear();
    QSqlQuery query(connection->handle());
    if (!db::exec(query, sql, {}, error))
        return false;
    while (query.next())
        choices->append({query.value(0), query.value(1).toString()});
    return true;
}
} // namespace

bool isLastAdministrator(db::Connection* connection, const QString& name, bool* last,
                         QString* error) {
    QVariant count;
    // The first count is the number of other administrators, and the EXISTS makes it 0 unless the
    // named user is an administrator too. The second count says whether the named user holds the
    // profile. Example: with administrators A and B, asking about A gives count 1 and holds 1, so
    // last is false. With only A it gives 0 and 1, so last is true. For a non-administrator C it
    // gives 0 and 0, so last is false.
    if (!connection->scalar(
            "SELECT COUNT(*) FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON P.CODE_PROFIL = "
            "U.CODE_PROFIL WHERE P.NOM_PROFIL = :admin AND U.NOM_UTILISATEUR <> :nom AND "
            "EXISTS (SELECT 1 FROM TB_UTILISATEURS M JOIN TB_PROFIL Q ON Q.CODE_PROFIL = "
            "M.CODE_PROFIL WHERE M.NOM_UTILISATEUR = :nom AND Q.NOM_PROFIL = :admin)",
            {{"admin", kAdministrateur}, {"nom", name}}, &count, error))
        return false;
    QVariant holds;
    if (!connection->scalar("SELECT COUNT(*) FROM TB_UTILISATEURS U JOIN TB_PROFIL P ON "
                            "P.CODE_PROFIL = U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = :nom AND "
                            "P.NOM_PROFIL = :admin",
                            {{"admin", kAdministrateur}, {"nom", name}}, &holds, error))
        return false;
    *last = holds.toInt() > 0 && count.toInt() == 0;
    return true;
}

bool userChoices(db::Connection* connection, QList<CodeName>* choices, QString* error) {
    return codeNames(connection,
                     "SELECT CODE_UTILISATEUR, NOM_UTILISATEUR FROM TB_UTILISATEURS "
                     "ORDER BY NOM_UTILISATEUR",
                     choices, error);
}

bool profileChoices(db::Connection* connection, QList<CodeName>* choices, QString* error) {
    return codeNames(connection,
                     "SELECT CODE_PROFIL, NOM_PROFIL FROM TB_PROFIL ORDER BY NOM_PROFIL", choices,
                     error);
}

bool userExists(db::Connection* connection, const QString& name, bool* exists, QString* error) {
    QVariant count;
    if (!connection->scalar("SELECT COUNT(*) from TB_UTILISATEURS WHERE NOM_UTILISATEUR = :nom",
                            {{"nom", name}}, &count, error))
        return false;
    *exists = count.toInt() > 0;
    return true;
}

namespace {
const char* const kProfileCode = "Select code_profil from tb_profil where nom_profil =:profil";
}

bool profileCode(db::Connection* connection, const QString& profile, int* code, QString* error) {
    QVariant value;
    if (!connection->scalar(kProfileCode, {{"profil", profile}}, &value, error))
        return false;
    *code = value.toInt();
    return true;
}

bool profileCode(const QSqlDatabase& db, const QString& profile, QVariant* code, QString* error) {
    return db::scalar(db, kProfileCode, {{"profil", profile}}, code, error);
}

bool insertUser(const QSqlDatabase& db, const QString& name, const QString& passwordHash,
                const QVariant& codeProfil, QString* error) {
    // The new code is taken first and used for both rows: the highest code in the table may
    // be another workstation's.
    qint64 code = 0;
    // The steps run in order and stop at the first failure, leaving that step's error text.
    // Nothing here opens a transaction: undoing a half-done insert is up to the caller's
    // transaction.
    return db::nextGeneratorValue(db, "GEN_TB_UTILISATEURS_ID", &code, error) &&
           db::exec(db,
                    "Insert into tb_utilisateurs (CODE_UTILISATEUR, NOM_UTILISATEUR, MDP, "
                    "CODE_PROFIL) values (:code, :utilisateur, :mdp, :profil)",
                    {{"code", code},
                     {"utilisateur", name},
                     {"mdp", passwordHash},
                     {"profil", codeProfil}},
                    error) &&
           db::exec(db,
                    "INSERT INTO TB_UTILISATEUR_PROFIL (CODE_UTILISATEUR, CODE_PROFIL) VALUES "
                    "(:code, :profil)",
                    {{"code", code}, {"profil", codeProfil}}, error);
}

bool addUser(db::Connection* connection, const QString& name, const QString& passwordHash,
             const QVariant& codeProfil, QString* error) {
    // Both inserts run inside one transact call, so a failure in the second does not leave a user
    // without an assignment.
    return connection->transact(
        [&] { return insertUser(connection->handle(), name, passwordHash, codeProfil, error); },
        error);
}

bool changeUser(db::Connection* connection, const QString& name, const QString& passwordHash,
                int codeProfil, UserChange* result, QString* error) {
    *result = UserChange::Done;
    // The call returns true when the work committed, and also when it was refused because the user
    // is the last administrator. The caller must therefore read result to know whether the change
    // happened.
    return connection->transact(
               [&] {
                   // The password is written first, but a refusal later in the lambda makes it
                   // return false, so this update is not committed either.
                   if (!connection->exec("UPDATE TB_UTILISATEURS SET MDP = :new_MDP WHERE "
                                         "NOM_UTILISATEUR = :nom",
                                         {{"new_MDP", passwordHash}, {"nom", name}}, error))
                       return false;
                   // A profile code of 0 means that only the password changes, so no lock and no
                   // administrator check are needed.
                   if (codeProfil == 0)
                       return true;
                   QString newProfile;
                   bool last = false;
                   // The lock is taken before the count is read. A second workstation changing an
                   // administrator then waits and counts only after this transaction ends, so the
                   // two cannot each remove one of the last two.
                   if (!lockAdministrators(connection, error))
                       return false;
                   if (!profileName(connection, codeProfil, &newProfile, error) ||
                       !isLastAdministrator(connection, name, &last, error))
                       return false;
                   // Keeping the last administrator as ADMINISTRATEUR is allowed. Only a move to
                   // another profile is refused.
                   if (last && newProfile != kAdministrateur) {
                       *result = UserChange::LastAdministrator;
                       return false;
                   }
                   // The assignment row follows the user row. It is found through the user's code,
                   // because TB_UTILISATEUR_PROFIL has no name column.
                   return connection->exec("UPDATE TB_UTILISATEURS SET CODE_PROFIL = :profil WHERE "
                                           "NOM_UTILISATEUR = :nom",
                                           {{"profil", codeProfil}, {"nom", name}}, error) &&
                          connection->exec(
                              "UPDATE TB_UTILISATEUR_PROFIL SET CODE_PROFIL = :profil "
                              "WHERE CODE_UTILISATEUR IN (SELECT CODE_UTILISATEUR FROM "
                              "TB_UTILISATEURS WHERE NOM_UTILISATEUR = :nom)",
                              {{"profil", codeProfil}, {"nom", name}}, error);
               },
               error) ||
           *result == UserChange::LastAdministrator;
}

bool deleteUser(db::Connection* connection, const QString& name, UserChange* result,
                QString* error) {
    *result = UserChange::Done;
    return connection->transact(
               [&] {
                   bool last = false;
                   // As in changeUser, the lock comes before the count, so two workstations
                   // deleting the last two administrators take turns.
                   if (!lockAdministrators(connection, error) ||
                       !isLastAdministrator(connection, name, &last, error))
                       return false;
                   if (last) {
                       *result = UserChange::LastAdministrator;
                       return false;
                   }
                   // The assignments go first because their subquery finds the user's code through
                   // the tb_utilisateurs row. If that row were deleted first, the subquery would
                   // match nothing and the assignments would stay behind.
                   return connection->exec(
                              "DELETE FROM TB_UTILISATEUR_PROFIL WHERE CODE_UTILISATEUR "
                              "IN (SELECT CODE_UTILISATEUR FROM TB_UTILISATEURS WHERE "
                              "NOM_UTILISATEUR = :user)",
                              {{"user", name}}, error) &&
                          connection->exec(
                              "delete from tb_utilisateurs where NOM_UTILISATEUR =:user",
                              {{"user", name}}, error);
               },
               error) ||
           *result == UserChange::LastAdministrator;
}

bool profileRights(db::Connection* connection, int codeProfil, std::vector<AreaRight>* rights,
                   QString* error) {
    // Every area in TB_TABLES comes back, ordered by code, whether or not the profile has a row
    // for it.
    return readRights(connection,
                      "SELECT T.CODE_TABLE, T.NOM_TABLE, R.LIRE, R.ECRIRE FROM TB_TABLES T "
                      "LEFT JOIN TB_PROFIL_TABLE R ON R.CODE_TABLE = T.CODE_TABLE AND "
                      "R.CODE_PROFIL = :profil ORDER BY T.CODE_TABLE",
                      {{"profil", codeProfil}}, rights, error);
}

bool rightsOfUser(db::Connection* connection, const QString& user, QString* profile,
                  std::vector<AreaRight>* rights, QString* error) {
    // Through the user list: on a served database only the administrator reads
    // TB_UTILISATEURS, and every user reads his rights at login.
    return listedProfile(connection, user, profile, error) &&
           readRights(connection,
                      "SELECT T.CODE_TABLE, T.NOM_TABLE, R.LIRE, R.ECRIRE FROM TB_TABLES T "
                      "LEFT JOIN TB_PROFIL_TABLE R ON R.CODE_TABLE = T.CODE_TABLE AND "
                      "R.CODE_PROFIL = (SELECT MIN(P.CODE_PROFIL) FROM TB_PROFIL P JOIN "
                      "V_UTILISATEURS V ON V.NOM_PROFIL = P.NOM_PROFIL WHERE "
                      "V.NOM_UTILISATEUR = :user) ORDER BY T.CODE_TABLE",
                      {{"user", user}}, rights, error);
}

bool storeRight(db::Connection* connection, int codeProfil, int codeTable, bool lire, bool ecrire,
                QString* error) {
    // UPDATE OR INSERT ... MATCHING updates the row for this profile and area if one exists and
    // inserts it otherwise. The flags are stored as "O"/"N", which is the form readRights expects.
    return connection->exec(
        "UPDATE OR INSERT INTO TB_PROFIL_TABLE (CODE_PROFIL, CODE_TABLE, LIRE, ECRIRE) VALUES "
        "(:profil, :table_, :lire, :ecrire) MATCHING (CODE_PROFIL, CODE_TABLE)",
        {{"profil", codeProfil},
         {"table_", codeTable},
         {"lire", lire ? "O" : "N"},
         {"ecrire", ecrire ? "O" : "N"}},
        error);
}

} // namespace UserQueries
