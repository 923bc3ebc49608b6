#pragma once

#include <QString>

// The per-user settings store: QSettings (organisation and application "Vireon") in the user's
// configuration folder, with seven values at its top level: "Chemin", "connexion",
// "adresse IP", "UTILISATEUR", "PASSWORD", "PROFIL" (text) and "MEMORISER" (an integer, 1 or 0;
// any non-zero value reads true). The login and connection dialogs are its only users.
//
// The remembered password never reaches the file: "PASSWORD" keeps its name and is always
// written empty; the password goes to the user's keyring (SecretStore) under the user's name.
// Without a keyring only the user name is remembered, and nothing says so.
//
// Every routine returns false when the store fails (the file cannot be written, a value has
// another type than its own) and puts a French text for the error box into error; what was
// read before the failure is kept.
namespace SettingsStore {

// What the login dialog takes from the store when it is created.
struct LoginValues {
    QString User_name;
    QString MDP;
    QString Profil;
    bool Memorise = false;
};

// Creates whatever value is missing (texts empty, "MEMORISER" false) and reads the rest; an
// existing value is never changed.
bool LireParametres(LoginValues* values, QString* error);

// Reads the connection. When the store holds none of its values, path is emptied and address
// and mode are left as they are.
bool LireConnexion(QString* address, QString* mode, QString* path, QString* error);

// The connection dialog's writer; the address is stored without surrounding blanks.
bool EcrireConnexion(const QString& path, const QString& mode, const QString& address,
                     QString* error);

// A successful login's writer: the connection, then the user, the password and the state of
// the remember box.
bool EcrireParametres(const QString& path, const QString& mode, const QString& address,
                      const QString& user, const QString& password, bool memorise, QString* error);

// The remember box's writer, run when it is ticked: the user, the password and the profile
// name taken from the profile pane's text (what follows its first colon, or the whole text
// when it has none, without surrounding blanks).
bool EcrireMemorisation(const QString& user, const QString& password, const QString& profilPaneText,
                        QString* error);

} // namespace SettingsStore
