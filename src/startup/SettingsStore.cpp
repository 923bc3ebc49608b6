/*
 * Reads and writes the connection and login settings in the QSettings store of organization and
 * application "Vireon". Each routine opens a fresh QSettings, refuses an unreadable file, sets
 * values, then flush syncs and checks both the status and the file's protection. The password is
 * never kept in the file: "PASSWORD" is always written blank. The password goes to the keyring
 * through rememberSecret, and only after the file was stored.
 */
#include "startup/SettingsStore.h"

#include "data/DatabaseLogin.h"
#include "startup/SecretStore.h"

#include <QSettings>

#include <array>

namespace SettingsStore {

namespace {

// These are the key names as they appear in the file. anyValueExists and LireParametres go over
// them.
const QString kChemin = QStringLiteral("Chemin");
const QString kConnexion = QStringLiteral("connexion");
const QString kAdresse = QStringLiteral("adresse IP");
const QString kUtilisateur = QStringLiteral("UTILISATEUR");
const QString kPassword = QStringLiteral("PASSWORD");
const QString kProfil = QStringLiteral("PROFIL");
const QString kMemoriser = QStringLiteral("MEMORISER");

// A fresh object per routine: QSettings keeps the first error it met for its whole life.
QSettings store() {
    return QSettings(QStringLiteral("Vireon"), QStringLiteral("Vireon"));
}

void fail(QString* error, const QString& text) {
    if (error)
        *error = text;
}

bool typeError(const QString& name, QString* error) {
    fail(error, QStringLiteral("La valeur '%1' des paramètres n'a pas le type attendu").arg(name));
    return false;
}

// Only a FormatError refuses here. guardSettingsFile's result is ignored on a read.
bool open(const QSettings& settings, QString* error) {
    if (settings.status() == QSettings::FormatError) {
        fail(error, QStringLiteral("Le fichier de paramètres \"%1\" est illisible")
                        .arg(settings.fileName()));
        return false;
    }
    // Reading is no reason to refuse; a write that cannot close the file says so.
    DatabaseLogin::guardSettingsFile(settings);
    return true;
}

// A sync without error still fails when guardSettingsFile reports the file unprotected. A
// FormatError leaves the switch and ends in the "illisible" message below.
bool flush(QSettings& settings, QString* error) {
    settings.sync();
    switch (settings.status()) {
    case QSettings::NoError:
        if (DatabaseLogin::guardSettingsFile(settings))
            return true;
        fail(error, QStringLiteral("Le fichier de paramètres \"%1\" contient le mot de passe de "
                                   "la base et reste lisible par d'autres utilisateurs")
                        .arg(settings.fileName()));
        return false;
    case QSettings::AccessError:
        fail(error, QStringLiteral("Impossible d'enregistrer les paramètres dans \"%1\"")
                        .arg(settings.fileName()));
        return false;
    case QSettings::FormatError:
        break;
    }
    fail(error,
         QStringLiteral("Le fichier de paramètres \"%1\" est illisible").arg(settings.fileName()));
    return false;
}

// An absent value reads as empty text and succeeds. On a type error, value is left untouched.
bool readText(const QSettings& settings, const QString& name, QString* value, QString* error) {
    const QVariant stored = settings.value(name);
    if (!stored.isValid()) {
        value->clear();
        return true;
    }
    // An INI value with an unquoted comma comes back as a list: not a text of ours.
    if (stored.typeId() != QMetaType::QString)
        return typeError(name, error);
    *value = stored.toString();
    return true;
}

// Accepts a stored bool, integer text (nonzero is true, so "2" gives true and "0" false), or
// "true"/"false" in any case. Anything else fails, including an absent value, whose empty text is
// no number.
bool readFlag(const QSettings& settings, const QString& name, bool* value, QString* error) {
    const QVariant stored = settings.value(name);
    if (stored.typeId() == QMetaType::Bool) {
        *value = stored.toBool();
        return true;
    }
    const QString text = stored.toString().trimmed();
    bool isNumber = false;
    const int number = text.toInt(&isNumber);
    if (isNumber) {
        *value = number != 0;
        return true;
    }
    // What QSettings itself writes for a boolean.
    if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
        *value = text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
        return true;
    }
    return typeError(name, error);
}

// LireConnexion uses this to tell a store that holds none of these keys.
bool anyValueExists(const QSettings& settings) {
    for (const QString& name :
         {kChemin, kConnexion, kAdresse, kUtilisateur, kPassword, kProfil, kMemoriser})
        if (settings.contains(name))
            return true;
    return false;
}

void writeConnection(QSettings& settings, const QString& path, const QString& mode,
                     const QString& address) {
    settings.setValue(kChemin, path);
    settings.setValue(kConnexion, mode);
    // Only the address is trimmed; path and mode are stored as given.
    settings.setValue(kAdresse, address.trimmed());
}

// Keeps the keyring in step with the remembered user: his password when there is one to
// remember, nothing for anyone else. A keyring that does not answer is no error: the user
// name alone is then remembered.
void rememberSecret(const QString& previousUser, const QString& user, const QString& password,
                    bool memorise) {
    // The results of the keyring calls are ignored. A change of user removes the previous user's
    // entry before anything is written for the new one.
    const SecretStore keyring;
    if (!previousUser.isEmpty() && previousUser != user)
        keyring.remove(previousUser);
    if (user.isEmpty())
        return;
    if (memorise && !password.isEmpty())
        keyring.write(user, password);
    else
        keyring.remove(user);
}

} // namespace

// Fills User_name, Profil, Memorise and MDP. Chemin, connexion, adresse and PASSWORD are
// type-checked but their values are discarded. Missing keys are created, so a first read also
// writes the file, and a failed flush fails the read.
bool LireParametres(LoginValues* values, QString* error) {
    QSettings settings = store();
    if (!open(settings, error))
        return false;

    const std::array<std::pair<QString, QString*>, 6> texts{{
        {kChemin, nullptr},
        {kConnexion, nullptr},
        {kAdresse, nullptr},
        {kUtilisateur, &values->User_name},
        {kPassword, nullptr},
        {kProfil, &values->Profil},
    }};
    for (const auto& [name, target] : texts) {
        // A missing text key is seeded with an empty string, and its target keeps the caller's
        // value.
        if (!settings.contains(name)) {
            settings.setValue(name, QString());
            continue;
        }
        QString value;
        if (!readText(settings, name, &value, error))
            return false;
        if (target)
            *target = value;
    }
    // A missing MEMORISER is seeded with 0, while values->Memorise keeps whatever the caller set.
    if (!settings.contains(kMemoriser))
        settings.setValue(kMemoriser, 0);
    else if (!readFlag(settings, kMemoriser, &values->Memorise, error))
        return false;
    if (!flush(settings, error))
        return false;

    // "PASSWORD" holds nothing: the password is the keyring's, when it has one.
    values->MDP.clear();
    // A keyring with nothing for this user, or none at all, leaves MDP empty without failing.
    if (!values->User_name.isEmpty())
        SecretStore().read(values->User_name, &values->MDP);
    return true;
}

// With no key at all, only path is cleared; address and mode keep the caller's values. Otherwise
// address, mode and path are read in that order, and a type error stops there with the earlier
// outputs already set.
bool LireConnexion(QString* address, QString* mode, QString* path, QString* error) {
    QSettings settings = store();
    if (!open(settings, error))
        return false;
    if (!anyValueExists(settings)) {
        path->clear();
        return true;
    }
    QString readAddress;
    QString readMode;
    if (!readText(settings, kAdresse, &readAddress, error))
        return false;
    *address = readAddress;
    if (!readText(settings, kConnexion, &readMode, error))
        return false;
    *mode = readMode;
    return readText(settings, kChemin, path, error);
}

bool EcrireConnexion(const QString& path, const QString& mode, const QString& address,
                     QString* error) {
    QSettings settings = store();
    if (!open(settings, error))
        return false;
    writeConnection(settings, path, mode, address);
    return flush(settings, error);
}

bool EcrireParametres(const QString& path, const QString& mode, const QString& address,
                      const QString& user, const QString& password, bool memorise, QString* error) {
    QSettings settings = store();
    if (!open(settings, error))
        return false;
    QString previousUser;
    // A non-text user value leaves previousUser empty, so rememberSecret then removes no old
    // entry.
    readText(settings, kUtilisateur, &previousUser, nullptr);
    writeConnection(settings, path, mode, address);
    settings.setValue(kUtilisateur, user);
    settings.setValue(kPassword, QString());
    // Stored as 1 or 0, which readFlag reads back through its integer branch.
    settings.setValue(kMemoriser, memorise ? 1 : 0);
    // If the file cannot be stored, the keyring is left as it was.
    if (!flush(settings, error))
        return false;
    rememberSecret(previousUser, user, password, memorise);
    return true;
}

bool EcrireMemorisation(const QString& user, const QString& password, const QString& profilPaneText,
                        QString* error) {
    QSettings settings = store();
    if (!open(settings, error))
        return false;
    QString previousUser;
    readText(settings, kUtilisateur, &previousUser, nullptr);
    // Keeps the text after the first colon, trimmed. For example, "Profil: admin" gives "admin",
    // and a text with no colon is kept whole.
    const int colon = profilPaneText.indexOf(QLatin1Char(':'));
    const QString profil = colon < 0 ? profilPaneText : profilPaneText.mid(colon + 1);
    settings.setValue(kUtilisateur, user);
    settings.setValue(kPassword, QString());
    settings.setValue(kProfil, profil.trimmed());
    if (!flush(settings, error))
        return false;
    // Memorise is forced on: a non-empty password is written to the keyring, and an empty one
    // removes the user's entry.
    rememberSecret(previousUser, user, password, true);
    return true;
}

} // namespace SettingsStore
