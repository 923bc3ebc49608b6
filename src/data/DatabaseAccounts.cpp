/*
 * Maps the application's users and profiles onto Firebird accounts, roles and grants. Each profile
 * becomes a role, PROFIL_ plus its name or RDB$ADMIN for ADMINISTRATEUR, whose rights applyRights
 * works out from the profile's read and write flags per area; reconcile then brings a grantee's
 * rights to that set with GRANT and REVOKE. grantObjects gives triggers and procedures the rights
 * on what they use, and secure runs that, the shared login's limits and the roles in turn. The
 * account functions create, alter and drop users with the Srp plugin, and setProfile moves an
 * account out of every role into its profile's. Each DDL statement is committed on its own through
 * ddl, so a failure stops a sequence with the earlier statements already in force.
 */
#include "data/DatabaseAccounts.h"

#include "data/AccessRights.h"
#include "data/DatabaseLogin.h"
#include "db/Connection.h"
#include "db/Sql.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>

#include <map>
#include <set>
#include <tuple>

namespace DatabaseAccounts {

namespace {

// The profile with this name maps to RDB$ADMIN instead of a PROFIL_ role and is never given a role
// of its own.
const QString kAdministrateur = QStringLiteral("ADMINISTRATEUR");
const QString kAdminRole = QStringLiteral("RDB$ADMIN");
const QString kRolePrefix = QStringLiteral("PROFIL_");

// Every logged-in user reads the rights of profiles (they decide what he is offered), his
// own account, the user list and the schema's version, and names his workstation's row,
// through procedures that touch that row only: the table itself is read-only to the roles.
const char* const kReadByAll[] = {"TB_PROFIL",         "TB_TABLES",      "TB_PROFIL_TABLE",
                                  "TB_VERSION_SCHEMA", "V_UTILISATEURS", "V_MON_COMPTE"};
// Roles read TB_INFO_PC but get no write right on it; they change it only through the procedures
// listed next.
const char* const kWorkstations = "TB_INFO_PC";
const char* const kWorkstationProcedures[] = {"P_POSTE_UTILISATEUR", "P_POSTES_DISPARUS"};
const char* const kPasswordChosen = "P_MOT_DE_PASSE_CHOISI";
// Every profile reports what it reads to the access journal, through this procedure only:
// the journal itself is the administrator's to read, and no role's to write.
const char* const kJournalRead = "P_JOURNAL_LECTURE";
// The kept totals (payments, patients) are merged by whoever logs in; a merge changes no sum.
const char* const kTotalsMerges[] = {"P_TOTAUX_REG_TASSER", "P_TOTAUX_PATIENT_TASSER"};
// The users' table goes with the users' area for the database. The application leaves it
// out of that area so that everyone changes his own password; here that goes through the
// account, and the table holds no password.
const char* const kUsersTable = "TB_UTILISATEURS";

// One DDL or account statement, committed. Firebird does that work at commit, and refuses it
// there: a statement committed on its own would pass for done.
bool ddl(db::Connection* connection, const QString& sql, QString* error) {
    // transact runs the statement and commits it, so error receives a refusal that Firebird raises
    // at commit as well as one from the statement itself.
    return connection->transact([&] { return connection->exec(sql, {}, error); }, error);
}

// One right as RDB$USER_PRIVILEGES holds it: S, I, U, D on a table or view, G (usage) on a
// generator, X (execute) on a procedure.
using Privilege = std::pair<QChar, QString>;

QString objectClause(const Privilege& privilege) {
    const QString name = db::quotedIdentifier(privilege.second);
    switch (privilege.first.unicode()) {
    case 'G':
        return QStringLiteral("USAGE ON GENERATOR ") + name;
    case 'X':
        return QStringLiteral("EXECUTE ON PROCEDURE ") + name;
    case 'S':
        return QStringLiteral("SELECT ON ") + name;
    case 'I':
        return QStringLiteral("INSERT ON ") + name;
    case 'U':
        return QStringLiteral("UPDATE ON ") + name;
    default:
        return QStringLiteral("DELETE ON ") + name;
    }
}

// Who receives rights: its kind as GRANT names it and as RDB$USER_PRIVILEGES numbers it.
struct Grantee {
    QString kind; // "ROLE", "USER", "TRIGGER", "PROCEDURE"
    int type;     // 13, 8, 2, 5
    QString name;
};

// Each value of the first `columns` columns is read as trimmed text, and a null becomes an empty
// string; rows is cleared first, so a failed query leaves it empty.
bool readList(db::Connection* connection, const QString& sql, const QVariantMap& params,
              int columns, QList<QStringList>* rows, QString* error) {
    rows->clear();
    QSqlQuery query(connection->handle());
    if (!db::exec(query, sql, params, error))
        return false;
    while (query.next()) {
        QStringList row;
        for (int column = 0; column < columns; ++column)
            row << query.value(column).toString().trimmed();
        rows->append(row);
    }
    return true;
}

// Makes the grantee's rights exactly `wanted` (or adds the missing ones only). A right is
// revoked in the name of whoever granted it: RDB$ADMIN may, and only that revoke works.
bool reconcile(db::Connection* connection, const Grantee& grantee,
               const std::set<Privilege>& wanted, bool revokeOthers, QString* error) {
    // Only rights on a whole object (RDB$FIELD_NAME IS NULL) of the six kinds are read, so a right
    // on one column is neither counted as held nor revoked.
    QList<QStringList> rows;
    if (!readList(connection,
                  "SELECT RDB$PRIVILEGE, RDB$RELATION_NAME, RDB$GRANTOR FROM RDB$USER_PRIVILEGES "
                  "WHERE RDB$USER = :grantee AND RDB$USER_TYPE = :type AND RDB$FIELD_NAME IS "
                  "NULL AND RDB$PRIVILEGE IN ('S', 'I', 'U', 'D', 'G', 'X')",
                  {{"grantee", grantee.name}, {"type", grantee.type}}, 3, &rows, error))
        return false;
    // The same right granted by two grantors shows as two rows; held keeps every grantor of a
    // right, since each grant has to be revoked in its own grantor's name.
    std::map<Privilege, QStringList> held;
    for (const QStringList& row : rows)
        held[{row.at(0).at(0), row.at(1)}] << row.at(2);
    const QString to = grantee.kind + ' ' + db::quotedIdentifier(grantee.name);
    // A wanted right already held from any grantor is not granted again; missing ones are granted
    // one commit at a time, in the set's order.
    for (const Privilege& privilege : wanted)
        if (!held.count(privilege) &&
            !ddl(connection, "GRANT " + objectClause(privilege) + " TO " + to, error))
            return false;
    if (!revokeOthers)
        return true;
    // For example, with wanted {S on A} and held S on A from X and U on A from X and Y, only U is
    // revoked: once GRANTED BY X and once GRANTED BY Y.
    for (const auto& [privilege, grantors] : held) {
        if (wanted.count(privilege))
            continue;
        for (const QString& grantor : grantors)
            if (!ddl(connection,
                     "REVOKE " + objectClause(privilege) + " FROM " + to + " GRANTED BY " +
                         db::quotedIdentifier(grantor),
                     error))
                return false;
    }
    return true;
}

// Only user generators are kept, those with a null or zero RDB$SYSTEM_FLAG, by their stored names.
bool generators(db::Connection* connection, QSet<QString>* names, QString* error) {
    QList<QStringList> rows;
    if (!readList(connection,
                  "SELECT RDB$GENERATOR_NAME FROM RDB$GENERATORS WHERE "
                  "COALESCE(RDB$SYSTEM_FLAG, 0) = 0",
                  {}, 1, &rows, error))
        return false;
    names->clear();
    for (const QStringList& row : rows)
        names->insert(row.first());
    return true;
}

// For "TB_PATIENT" with read and write this adds S, I, U and D on it, plus G on GEN_TB_PATIENT_ID
// when that generator exists; write without read adds I, U and D without S.
void addTable(std::set<Privilege>* rights, const QString& table, bool read, bool write,
              const QSet<QString>& generators) {
    if (read)
        rights->insert({'S', table});
    if (!write)
        return;
    for (const QChar what : {QChar('I'), QChar('U'), QChar('D')})
        rights->insert({what, table});
    // Keys are numbered from the table's generator before the row is inserted.
    const QString generator = QStringLiteral("GEN_") + table + QStringLiteral("_ID");
    if (generators.contains(generator))
        rights->insert({'G', generator});
}

// What a profile's role holds, from the profile's flags per area.
std::set<Privilege> roleRights(const std::map<int, std::pair<bool, bool>>& flags,
                               const QSet<QString>& generators) {
    // Every role holds these whatever its flags: reading the shared tables and views, and running
    // the workstation, password, journal and totals procedures.
    std::set<Privilege> rights;
    for (const char* object : kReadByAll)
        rights.insert({'S', object});
    rights.insert({'S', kWorkstations});
    for (const char* procedure : kWorkstationProcedures)
        rights.insert({'X', procedure});
    rights.insert({'X', kPasswordChosen});
    rights.insert({'X', kJournalRead});
    for (const char* merge : kTotalsMerges)
        rights.insert({'X', merge});
    // An area missing from the flags gives neither right, and its write flag counts only when read
    // is set: flags (false, true) give nothing.
    for (const AccessRights::Area& area : AccessRights::areas()) {
        const auto found = flags.find(static_cast<int>(area.area));
        const bool read = found != flags.end() && found->second.first;
        const bool write = read && found->second.second;
        // Table names are upper-cased so that they match the names in the system tables and in the
        // generator set.
        for (const QString& table : area.tables)
            addTable(&rights, table.toUpper(), read, write, generators);
        // Only the database's triggers write a journal.
        for (const QString& journal : area.journals)
            addTable(&rights, journal.toUpper(), read, false, generators);
        // The users' area also carries TB_UTILISATEURS, with the area's read and write flags.
        if (area.area == DataArea::Utilisateurs)
            addTable(&rights, kUsersTable, read, write, generators);
    }
    return rights;
}

bool createRoleIfMissing(db::Connection* connection, const QString& role, QString* error) {
    QVariant count;
    if (!connection->scalar("SELECT COUNT(*) FROM RDB$ROLES WHERE RDB$ROLE_NAME = :role",
                            {{"role", role}}, &count, error))
        return false;
    // An existing role is left as it is; CREATE ROLE runs only when the count is 0.
    return count.toInt() > 0 || ddl(connection, "CREATE ROLE " + db::quotedIdentifier(role), error);
}

// The rights the triggers and procedures need on what they use: the users only hold rights
// on what they touch themselves, and a trigger numbering a key or writing TB_INFO_PC at
// connection must work whoever fired it.
bool grantObjects(db::Connection* connection, QString* error) {
    QList<QStringList> rows;
    // Lists what each user trigger or procedure uses among tables and views (0), procedures (5)
    // and generators (14), leaving out RDB$ and MON$ names; DISTINCT folds the rows a dependency
    // repeats for each field it uses.
    if (!readList(connection,
                  "SELECT DISTINCT D.RDB$DEPENDENT_NAME, D.RDB$DEPENDENT_TYPE, "
                  "D.RDB$DEPENDED_ON_NAME, D.RDB$DEPENDED_ON_TYPE FROM RDB$DEPENDENCIES D "
                  "WHERE D.RDB$DEPENDED_ON_TYPE IN (0, 5, 14) AND "
                  "((D.RDB$DEPENDENT_TYPE = 2 AND EXISTS (SELECT 1 FROM RDB$TRIGGERS T WHERE "
                  "T.RDB$TRIGGER_NAME = D.RDB$DEPENDENT_NAME AND "
                  "COALESCE(T.RDB$SYSTEM_FLAG, 0) = 0)) OR "
                  "(D.RDB$DEPENDENT_TYPE = 5 AND EXISTS (SELECT 1 FROM RDB$PROCEDURES P WHERE "
                  "P.RDB$PROCEDURE_NAME = D.RDB$DEPENDENT_NAME AND "
                  "COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0))) AND "
                  "D.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'RDB$' AND "
                  "D.RDB$DEPENDED_ON_NAME NOT STARTING WITH 'MON$'",
                  {}, 4, &rows, error))
        return false;
    std::map<std::pair<QString, int>, std::set<Privilege>> needs;
    for (const QStringList& row : rows) {
        // A table or view used gives all four row rights, a procedure EXECUTE, a generator USAGE;
        // one object's needs are merged into one set.
        std::set<Privilege>& rights = needs[{row.at(0), row.at(1).toInt()}];
        const int usedType = row.at(3).toInt();
        if (usedType == 14)
            rights.insert({'G', row.at(2)});
        else if (usedType == 5)
            rights.insert({'X', row.at(2)});
        else
            for (const QChar what : {QChar('S'), QChar('I'), QChar('U'), QChar('D')})
                rights.insert({what, row.at(2)});
    }
    for (const auto& [object, rights] : needs) {
        const Grantee grantee{object.second == 2 ? "TRIGGER" : "PROCEDURE", object.second,
                              object.first};
        // revokeOthers is false: rights are only added here, and any others the object holds stay
        // in place.
        if (!reconcile(connection, grantee, rights, false, error))
            return false;
    }
    return true;
}

// The roles an account is a member of, with who granted each.
bool memberships(db::Connection* connection, const QString& name, QList<QStringList>* rows,
                 QString* error) {
    // 'M' rows of user type 8 are the account's memberships; RDB$RELATION_NAME names the role.
    return readList(connection,
                    "SELECT RDB$RELATION_NAME, RDB$GRANTOR FROM RDB$USER_PRIVILEGES WHERE "
                    "RDB$USER = :name AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE = 'M'",
                    {{"name", name}}, 2, rows, error);
}

bool leaveRoles(db::Connection* connection, const QString& name, QString* error) {
    QList<QStringList> rows;
    if (!memberships(connection, name, &rows, error))
        return false;
    // Each membership is revoked in the name of the grantor that granted it; the first failure
    // stops with the earlier revokes committed.
    for (const QStringList& row : rows)
        if (!ddl(connection,
                 "REVOKE " + db::quotedIdentifier(row.at(0)) + " FROM USER " +
                     db::quotedIdentifier(name) + " GRANTED BY " + db::quotedIdentifier(row.at(1)),
                 error))
            return false;
    return true;
}

bool checkName(const QString& name, QString* error) {
    if (isValidName(name))
        return true;
    *error = invalidNameMessage(name);
    return false;
}

// An empty password or one holding a NUL character is refused before any statement is sent.
bool checkPassword(const QString& password, QString* error) {
    if (!password.isEmpty() && !password.contains(QChar(0)))
        return true;
    *error = QStringLiteral("Mot de passe refusé");
    return false;
}

} // namespace

// An uppercase letter, then up to 29 uppercase letters, digits or underscores: "ACCUEIL_2" passes,
// while "2ABC", "accueil" or a 31-character name do not.
bool isValidName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Z][A-Z0-9_]{0,29}$"));
    return pattern.match(name).hasMatch();
}

QString invalidNameMessage(const QString& name) {
    return QStringLiteral("Le nom « %1 » ne peut pas être un compte de la base : une lettre "
                          "d'abord, puis des lettres sans accent, des chiffres ou « _ », "
                          "30 caractères au plus")
        .arg(name);
}

// roleOf("ACCUEIL") gives "PROFIL_ACCUEIL"; roleOf("ADMINISTRATEUR") gives "RDB$ADMIN". The
// profile is not checked here.
QString roleOf(const QString& profile) {
    return profile == kAdministrateur ? kAdminRole : kRolePrefix + profile;
}

// An embedded connection is never guarded and runs no query; otherwise the database is guarded
// when V_UTILISATEURS exists and TB_UTILISATEURS belongs to another user than the one connected.
bool isGuarded(db::Connection* connection, bool* guarded, QString* error) {
    *guarded = false;
    if (connection->isEmbedded())
        return true;
    QVariant count;
    if (!connection->scalar(
            "SELECT COUNT(*) FROM RDB$RELATIONS V WHERE V.RDB$RELATION_NAME = 'V_UTILISATEURS' "
            "AND EXISTS (SELECT 1 FROM RDB$RELATIONS T WHERE T.RDB$RELATION_NAME = "
            "'TB_UTILISATEURS' AND T.RDB$OWNER_NAME <> CURRENT_USER)",
            {}, &count, error))
        return false;
    *guarded = count.toInt() > 0;
    return true;
}

// Objects first, then the shared login reduced to reading V_UTILISATEURS with every other right it
// holds revoked, then every profile's role; the chain stops at the first failure.
bool secure(db::Connection* connection, QString* error) {
    const Grantee shared{"USER", 8, DatabaseLogin::user()};
    return grantObjects(connection, error) &&
           reconcile(connection, shared, {{'S', "V_UTILISATEURS"}}, true, error) &&
           applyRights(connection, error);
}

// The left join gives a profile without any rights row one row with an empty CODE_TABLE, so it
// still gets a role with only the common rights; a flag is set only when its value is "O".
bool applyRights(db::Connection* connection, QString* error) {
    QList<QStringList> rows;
    QSet<QString> generatorNames;
    if (!generators(connection, &generatorNames, error) ||
        !readList(connection,
                  "SELECT P.NOM_PROFIL, R.CODE_TABLE, R.LIRE, R.ECRIRE FROM TB_PROFIL P "
                  "LEFT JOIN TB_PROFIL_TABLE R ON R.CODE_PROFIL = P.CODE_PROFIL",
                  {}, 4, &rows, error))
        return false;
    std::map<QString, std::map<int, std::pair<bool, bool>>> profiles;
    for (const QStringList& row : rows) {
        auto& flags = profiles[row.at(0)];
        if (!row.at(1).isEmpty())
            flags[row.at(1).toInt()] = {row.at(2) == "O", row.at(3) == "O"};
    }
    // Profiles run in the order of their names; a failure on one stops the rest, and the roles
    // done before it keep their changes.
    for (const auto& [profile, flags] : profiles) {
        // RDB$ADMIN holds everything already; a profile named out of pattern gets no role.
        if (profile == kAdministrateur || !isValidName(profile))
            continue;
        const Grantee role{"ROLE", 13, roleOf(profile)};
        if (!createRoleIfMissing(connection, role.name, error) ||
            !reconcile(connection, role, roleRights(flags, generatorNames), true, error))
            return false;
    }
    return true;
}

bool accountExists(db::Connection* connection, const QString& name, bool* exists, QString* error) {
    QVariant count;
    if (!connection->scalar("SELECT COUNT(*) FROM SEC$USERS WHERE SEC$USER_NAME = :name",
                            {{"name", name}}, &count, error))
        return false;
    *exists = count.toInt() > 0;
    return true;
}

// With replace, CREATE OR ALTER USER also sets the password of an account that exists already; the
// profile is then set even when the account was only altered.
bool createAccount(db::Connection* connection, const QString& name, const QString& password,
                   const QString& profile, QString* error, bool replace) {
    if (!checkName(name, error) || !checkPassword(password, error))
        return false;
    const QString verb =
        replace ? QStringLiteral("CREATE OR ALTER USER ") : QStringLiteral("CREATE USER ");
    return ddl(connection,
               verb + db::quotedIdentifier(name) + " PASSWORD " + db::quoted(password) +
                   " USING PLUGIN Srp",
               error) &&
           setProfile(connection, name, profile, error);
}

bool setPassword(db::Connection* connection, const QString& name, const QString& password,
                 QString* error) {
    return checkName(name, error) && checkPassword(password, error) &&
           ddl(connection,
               "ALTER USER " + db::quotedIdentifier(name) + " PASSWORD " + db::quoted(password) +
                   " USING PLUGIN Srp",
               error);
}

bool setProfile(db::Connection* connection, const QString& name, const QString& profile,
                QString* error) {
    if (!checkName(name, error))
        return false;
    const bool administrator = profile == kAdministrateur;
    // The administrator manages the server's accounts: the admin flag of the security
    // database goes with RDB$ADMIN here.
    const QString adminFlag =
        administrator ? QStringLiteral(" GRANT ADMIN ROLE") : QStringLiteral(" REVOKE ADMIN ROLE");
    // Every old role is left before the admin flag is set and the new role granted, so an account
    // ends up in one role at most.
    if (!leaveRoles(connection, name, error) ||
        !ddl(connection,
             "ALTER USER " + db::quotedIdentifier(name) + adminFlag + " USING PLUGIN Srp", error))
        return false;
    // A profile name that fails isValidName, an empty one included, leaves the account out of
    // every role.
    if (!administrator && !isValidName(profile))
        return true; // an unknown profile gives no role at all
    const QString role = roleOf(profile);
    // RDB$ADMIN is granted as it stands; only a PROFIL_ role is created first when it does not
    // exist.
    return (administrator || createRoleIfMissing(connection, role, error)) &&
           ddl(connection,
               "GRANT " + db::quotedIdentifier(role) + " TO USER " + db::quotedIdentifier(name),
               error);
}

// Memberships are removed before the account is looked up, so a name without an account still
// loses them; dropping an account that does not exist succeeds without a statement.
bool dropAccount(db::Connection* connection, const QString& name, QString* error) {
    bool exists = false;
    if (!checkName(name, error) || !leaveRoles(connection, name, error) ||
        !accountExists(connection, name, &exists, error))
        return false;
    return !exists ||
           ddl(connection, "DROP USER " + db::quotedIdentifier(name) + " USING PLUGIN Srp", error);
}

bool holdsAdminRole(db::Connection* connection, bool* holds, QString* error) {
    QVariant granted;
    // Counts the connected user's memberships in RDB$ADMIN; a count above 0 means he holds the
    // role.
    if (!connection->scalar("SELECT COUNT(*) FROM RDB$USER_PRIVILEGES WHERE RDB$USER = "
                            "CURRENT_USER AND RDB$USER_TYPE = 8 AND RDB$PRIVILEGE = 'M' AND "
                            "RDB$RELATION_NAME = :role",
                            {{"role", kAdminRole}}, &granted, error))
        return false;
    *holds = granted.toInt() > 0;
    return true;
}

bool grantAdminRole(db::Connection* connection, const QString& account, QString* error) {
    return ddl(connection, "GRANT " + kAdminRole + " TO USER " + db::quotedIdentifier(account),
               error);
}

// The new password is committed before P_MOT_DE_PASSE_CHOISI runs, so a failure of that procedure
// leaves the password changed.
bool changeOwnPassword(db::Connection* connection, const QString& password, QString* error) {
    return checkPassword(password, error) &&
           ddl(connection,
               "ALTER CURRENT USER SET PASSWORD " + db::quoted(password) + " USING PLUGIN Srp",
               error) &&
           connection->exec(QStringLiteral("EXECUTE PROCEDURE ") + kPasswordChosen, {}, error);
}

// Users run in the order of their codes and the first failure stops the walk, with the earlier
// users done. A name that fails isValidName goes to skipped; a name with a given password gets
// that password; an existing account without one only has its profile set; a new account gets a
// temporary password, listed in issued as "NAME : password".
bool accountsForUsers(db::Connection* connection, const QMap<QString, QString>& passwords,
                      QStringList* issued, QStringList* skipped, QString* error) {
    QList<QStringList> users;
    if (!readList(connection,
                  "SELECT U.NOM_UTILISATEUR, P.NOM_PROFIL FROM TB_UTILISATEURS U LEFT JOIN "
                  "TB_PROFIL P ON P.CODE_PROFIL = U.CODE_PROFIL ORDER BY U.CODE_UTILISATEUR",
                  {}, 2, &users, error))
        return false;
    for (const QStringList& user : users) {
        const QString& name = user.at(0);
        const QString& profile = user.at(1);
        if (!isValidName(name)) {
            *skipped << name;
            continue;
        }
        bool exists = false;
        if (!accountExists(connection, name, &exists, error))
            return false;
        // 0 clears the must-change flag, 1 sets it, and -1 leaves the row of TB_UTILISATEUR_COMPTE
        // untouched.
        int mustChange = 0;
        if (passwords.contains(name)) {
            if (!createAccount(connection, name, passwords.value(name), profile, error, true))
                return false;
        } else if (exists) {
            if (!setProfile(connection, name, profile, error))
                return false;
            mustChange = -1;
        } else {
            const QString password = temporaryPassword();
            if (!createAccount(connection, name, password, profile, error))
                return false;
            *issued << name + QStringLiteral(" : ") + password;
            mustChange = 1;
        }
        // MDP is cleared for every account handled; UPDATE OR INSERT MATCHING CODE_UTILISATEUR
        // writes the flag into the user's row, or adds that row when it is missing.
        if (!connection->exec("UPDATE TB_UTILISATEURS SET MDP = NULL WHERE NOM_UTILISATEUR = :nom",
                              {{"nom", name}}, error) ||
            (mustChange >= 0 &&
             !connection->exec("UPDATE OR INSERT INTO TB_UTILISATEUR_COMPTE (CODE_UTILISATEUR, "
                               "MDP_A_CHANGER) VALUES ((SELECT CODE_UTILISATEUR FROM "
                               "TB_UTILISATEURS WHERE NOM_UTILISATEUR = :nom), :flag) MATCHING "
                               "(CODE_UTILISATEUR)",
                               {{"nom", name}, {"flag", mustChange}}, error)))
            return false;
    }
    return true;
}

QString temporaryPassword() {
    // No look-alikes (0/O, 1/l/I): it is read off a screen and typed once.
    static const QString alphabet =
        QStringLiteral("abcdefghijkmnpqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789");
    // Twelve characters drawn from the system generator, each uniformly among the 56 of the
    // alphabet (24 lowercase, 24 uppercase, 8 digits).
    QString password;
    for (int i = 0; i < 12; ++i)
        password +=
            alphabet.at(static_cast<int>(QRandomGenerator::system()->bounded(alphabet.size())));
    return password;
}

} // namespace DatabaseAccounts
