#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace db {
class Connection;
}

// A served practice database guards itself: each application user is an account of the
// server (SRP), each profile an SQL role holding the profile's rights of TB_PROFIL_TABLE as
// GRANTs, and the workstations' shared login may only read V_UTILISATEURS. The
// administrator's profile takes the server's own RDB$ADMIN role: everything in this
// database, user management included. On the embedded engine none of this applies: whoever
// holds the file holds everything, and the login checks the stored hash.
//
// DDL takes no parameter. Every name below is checked against isValidName() and written as a
// delimited identifier; every password is a quoted literal. Account and role statements need
// a connection with user management (the server's administrator, or RDB$ADMIN).
namespace DatabaseAccounts {

// What an account or a profile may be called: a capital letter, then capitals, digits or
// "_", 30 characters at most (the width of NOM_UTILISATEUR; a role adds its prefix).
bool isValidName(const QString& name);
// The refusal for a name that cannot be an account.
QString invalidNameMessage(const QString& name);

// The role a profile's users connect with.
QString roleOf(const QString& profile);

// Whether the database reached through this connection guards itself: it goes through a
// server, carries V_UTILISATEURS, and the login in use does not own its tables (the owner
// holds every right whatever is granted).
bool isGuarded(db::Connection* connection, bool* guarded, QString* error);

// The rights of the objects themselves (triggers and procedures on the tables, generators
// and procedures they use), the shared login's one right, and each profile's role.
bool secure(db::Connection* connection, QString* error);
// Turns the rights of TB_PROFIL_TABLE into the GRANTs of each profile's role, creating the
// roles that are missing: what is granted and not allowed is revoked.
bool applyRights(db::Connection* connection, QString* error);

// Whether the server has an account of that name.
bool accountExists(db::Connection* connection, const QString& name, bool* exists, QString* error);
// A new account holding the profile's role. replace gives an account that exists already
// this password and role instead of refusing it.
bool createAccount(db::Connection* connection, const QString& name, const QString& password,
                   const QString& profile, QString* error, bool replace = false);
bool setPassword(db::Connection* connection, const QString& name, const QString& password,
                 QString* error);
// Takes the account out of its former role and into the profile's.
bool setProfile(db::Connection* connection, const QString& name, const QString& profile,
                QString* error);
// The account and its roles; an account already gone is not an error.
bool dropAccount(db::Connection* connection, const QString& name, QString* error);

// Whether the logged-in user may take the server's RDB$ADMIN role in this database.
bool holdsAdminRole(db::Connection* connection, bool* holds, QString* error);
// Lets a server account take the RDB$ADMIN role in this database: the database's owner
// grants it to himself to manage the server's accounts.
bool grantAdminRole(db::Connection* connection, const QString& account, QString* error);

// The logged-in user's own password, and the end of his obligation to change it.
bool changeOwnPassword(db::Connection* connection, const QString& password, QString* error);

// Gives every user of TB_UTILISATEURS an account in his profile's role. A user named in
// passwords gets that password (an account of his name is replaced); another user without an
// account gets a temporary password, which he must change at his first login, listed in
// issued as "NAME : password"; an account already there keeps its password. The table keeps
// no password. A name that cannot be an account is listed in skipped.
bool accountsForUsers(db::Connection* connection, const QMap<QString, QString>& passwords,
                      QStringList* issued, QStringList* skipped, QString* error);

// A password for an account made on the user's behalf, to be changed at his first login.
QString temporaryPassword();

} // namespace DatabaseAccounts
