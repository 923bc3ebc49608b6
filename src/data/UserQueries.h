#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

class QSqlDatabase;

namespace db {
class Connection;
}

// Every statement run on the users and their profiles outside the shared tables.
namespace UserQueries {

// The name of a profile; empty when there is no such profile.
bool profileName(db::Connection* connection, const QVariant& codeProfil, QString* name,
                 QString* error);
// The profile name of a user; empty when the user or the profile does not exist.
bool profileOfUser(db::Connection* connection, const QString& user, QString* name, QString* error);

// --- a served database that guards itself (DatabaseAccounts) ---------------------------

// The user names as the shared login sees them (V_UTILISATEURS), in the database's order.
bool listedUsers(db::Connection* connection, QStringList* names, QString* error);
// The listed users of profile MEDECIN, by name: those a doctor's row may name.
bool listedDoctors(db::Connection* connection, QStringList* names, QString* error);
// A listed user's profile name; empty when the user or the profile does not exist.
bool listedProfile(db::Connection* connection, const QString& user, QString* name, QString* error);
// Whether the logged-in user must choose his own password (V_MON_COMPTE).
bool mustChangePassword(db::Connection* connection, bool* mustChange, QString* error);

// What the login checks a user against. found is false when the name is unknown.
struct LoginRow {
    bool found = false;
    QVariant codeUtilisateur;
    QString storedPassword;
    QVariant codeProfil;
};
bool loginRow(db::Connection* connection, const QString& user, LoginRow* row, QString* error);

// Replaces a user's stored password by its hash.
bool storePasswordHash(db::Connection* connection, const QVariant& codeUtilisateur,
                       const QString& hash, QString* error);

// Puts the user's name on this connection's workstation row of TB_INFO_PC, and on no other:
// the roles change that table only through the database's procedure.
bool labelWorkstation(db::Connection* connection, const QString& user, QString* error);

// Removes the workstation rows of connections that no longer exist: a server that died, or
// a workstation switched off, never ran their disconnection. The database judges only the
// connections the login can see (its own account's; all of them for the server's
// administrator and the database's owner), so ownOnly changes nothing any more: it is kept
// for the callers written before. Every connection already does this as it opens.
bool removeDeadWorkstations(db::Connection* connection, QString* error, bool ownOnly = false);

// --- the users window -------------------------------------------------------------------

// The profile names, sorted, as the users window offers them.
QStringList profileNames();

// Every user name, in the database's order.
bool userNames(db::Connection* connection, QStringList* names, QString* error);

// Codes and names, by name, for the choices of the assignments grid.
using CodeName = QPair<QVariant, QString>;
bool userChoices(db::Connection* connection, QList<CodeName>* choices, QString* error);
bool profileChoices(db::Connection* connection, QList<CodeName>* choices, QString* error);
bool userExists(db::Connection* connection, const QString& name, bool* exists, QString* error);
// The code of a profile by its name; 0 when there is no such profile.
bool profileCode(db::Connection* connection, const QString& profile, int* code, QString* error);
// The same in the caller's transaction; a null code when there is no such profile.
bool profileCode(const QSqlDatabase& db, const QString& profile, QVariant* code, QString* error);

// The user and its assignment to the profile, in one transaction: both or neither.
bool addUser(db::Connection* connection, const QString& name, const QString& passwordHash,
             const QVariant& codeProfil, QString* error);
// The same two rows in the caller's transaction (the administration tool's set-up).
bool insertUser(const QSqlDatabase& db, const QString& name, const QString& passwordHash,
                const QVariant& codeProfil, QString* error);

// What a change or a deletion did: a practice keeps at least one user of the profile
// ADMINISTRATEUR, so the last one is neither deleted nor given another profile.
enum class UserChange { Done, LastAdministrator };
// Whether the user holds the profile ADMINISTRATEUR and no other user does.
bool isLastAdministrator(db::Connection* connection, const QString& name, bool* last,
                         QString* error);
// A new password hash for the user, and a new profile when codeProfil is not 0 (its
// assignment follows). A name that matches no user changes nothing.
bool changeUser(db::Connection* connection, const QString& name, const QString& passwordHash,
                int codeProfil, UserChange* result, QString* error);
// The user and its assignments.
bool deleteUser(db::Connection* connection, const QString& name, UserChange* result,
                QString* error);

// A data area's flags for one profile; an area without a row for the profile is "N"/"N".
struct AreaRight {
    int codeTable = 0;
    QString nomTable;
    bool lire = false;
    bool ecrire = false;
};
bool profileRights(db::Connection* connection, int codeProfil, std::vector<AreaRight>* rights,
                   QString* error);
// The rights of the user's profile, and its name; none for an unknown user or profile.
bool rightsOfUser(db::Connection* connection, const QString& user, QString* profile,
                  std::vector<AreaRight>* rights, QString* error);
// Writes the profile's flags on one area, making its row when it has none.
bool storeRight(db::Connection* connection, int codeProfil, int codeTable, bool lire, bool ecrire,
                QString* error);

} // namespace UserQueries
