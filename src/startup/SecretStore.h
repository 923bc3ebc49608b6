#pragma once

#include <QString>

// The user's keyring (the Secret Service, through QtKeychain), where a remembered login
// password lives instead of the settings file. Synchronous: each call waits a short while for
// the keyring and gives up quietly when none answers, so a workstation without one simply
// remembers no password.
class SecretStore {
public:
    explicit SecretStore(const QString& service = QStringLiteral("Vireon"), int timeoutMs = 3000);

    // False when no keyring is built in, none answers in time, or it refuses; error (optional)
    // then says why, for a test or a developer, never for the user.
    bool write(const QString& key, const QString& secret, QString* error = nullptr) const;
    // False also when the keyring holds nothing under key; secret is then emptied.
    bool read(const QString& key, QString* secret, QString* error = nullptr) const;
    // True when nothing is left under key, including when there was nothing.
    bool remove(const QString& key, QString* error = nullptr) const;

    static bool builtIn();

private:
    QString service_;
    int timeoutMs_;
};
