#pragma once

#include <QString>
#include <QVariant>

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

// Puts the user's name on this connection's workstation row of TB_INFO_PC.
bool labelWorkstation(db::Connection* connection, const QString& user, QString* error);

// Removes the workstation rows of connections that no longer exist: a server that died, or
// a workstation switched off, never ran their disconnection.
bool removeDeadWorkstations(db::Connection* connection, QString* error);

} // namespace UserQueries
