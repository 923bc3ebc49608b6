/*
 * Wraps QtKeychain for the keyring. Each of write, read and remove builds one job for the store's
 * service and key and hands it to runJob, which blocks in a local event loop until the job
 * finishes or the timeout fires. Without VIREON_HAVE_KEYCHAIN every call returns false with a
 * fixed reason, and builtIn says so.
 */
#include "startup/SecretStore.h"

#ifdef VIREON_HAVE_KEYCHAIN
#include <qt6keychain/keychain.h>
#endif

#include <QEventLoop>
#include <QTimer>

namespace {

#ifdef VIREON_HAVE_KEYCHAIN
// A timeout is reported with this code, so a caller cannot tell a silent keyring from a missing
// backend.
constexpr QKeychain::Error kTimedOut = QKeychain::NoBackendAvailable;

// Runs a job to its end or to the timeout and returns its error. A job that times out is left
// to finish on its own (it deletes itself); nothing here listens to it any more.
QKeychain::Error runJob(QKeychain::Job* job, int timeoutMs, QString* error,
                        QString* readSecret = nullptr) {
    QEventLoop loop;
    bool finished = false;
    QKeychain::Error result = kTimedOut;
    QString reason = QStringLiteral("no keyring answered within %1 ms").arg(timeoutMs);
    job->setAutoDelete(true);
    // QtKeychain's insecure fallback is turned off, so a job with no keyring fails instead of
    // keeping the secret elsewhere.
    job->setInsecureFallback(false);
    // The lambda captures locals by reference. Tying it to the loop as context drops the
    // connection once runJob returns.
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&](QKeychain::Job* done) {
        finished = true;
        result = done->error();
        reason = done->errorString();
        if (result == QKeychain::NoError && readSecret)
            *readSecret = static_cast<QKeychain::ReadPasswordJob*>(done)->textData();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    // A job that finished inside start() needs no loop. While waiting, user input is held back, so
    // the window cannot be used meanwhile.
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (error)
        *error = result == QKeychain::NoError ? QString() : reason;
    return result;
}
#else
bool notBuiltIn(QString* error) {
    if (error)
        *error = QStringLiteral("built without a keyring");
    return false;
}
#endif

} // namespace

SecretStore::SecretStore(const QString& service, int timeoutMs)
    : service_(service)
    , timeoutMs_(timeoutMs) {}

bool SecretStore::builtIn() {
#ifdef VIREON_HAVE_KEYCHAIN
    return true;
#else
    return false;
#endif
}

bool SecretStore::write(const QString& key, const QString& secret, QString* error) const {
#ifdef VIREON_HAVE_KEYCHAIN
    auto* job = new QKeychain::WritePasswordJob(service_);
    job->setKey(key);
    job->setTextData(secret);
    return runJob(job, timeoutMs_, error) == QKeychain::NoError;
#else
    Q_UNUSED(key);
    Q_UNUSED(secret);
    return notBuiltIn(error);
#endif
}

bool SecretStore::read(const QString& key, QString* secret, QString* error) const {
    // The secret is emptied first, so any failure leaves it empty. secret must not be null.
    secret->clear();
#ifdef VIREON_HAVE_KEYCHAIN
    auto* job = new QKeychain::ReadPasswordJob(service_);
    job->setKey(key);
    return runJob(job, timeoutMs_, error, secret) == QKeychain::NoError;
#else
    Q_UNUSED(key);
    return notBuiltIn(error);
#endif
}

bool SecretStore::remove(const QString& key, QString* error) const {
#ifdef VIREON_HAVE_KEYCHAIN
    auto* job = new QKeychain::DeletePasswordJob(service_);
    job->setKey(key);
    const QKeychain::Error result = runJob(job, timeoutMs_, error);
    // An entry that is not there counts as removed, and the keyring's complaint is dropped.
    if (result == QKeychain::EntryNotFound) {
        if (error)
            error->clear();
        return true;
    }
    return result == QKeychain::NoError;
#else
    Q_UNUSED(key);
    return notBuiltIn(error);
#endif
}
