/*
 * Hashes and checks passwords in libsodium's argon2id string format, starting the library once on
 * first use. If that start fails, hash returns an empty text and verify refuses every password.
 */
#include "common/PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

namespace {
bool sodiumReady() {
    // As a function-local static, sodium_init runs once, and its result, failure included, is kept
    // for every later call.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
} // namespace

QString hash(const QString& password) {
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login stays well under a second on a front-desk PC.
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    // The encoded hash is plain ASCII, so Latin-1 keeps it intact, and verify converts it back the
    // same way.
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored) {
    return stored.startsWith(QLatin1String("$argon2id$"));
}

bool verify(const QString& password, const QString& storedHash) {
    if (!sodiumReady() || !isHash(storedHash))
        return false;
    const QByteArray utf8 = password.toUtf8();
    const QByteArray stored = storedHash.toLatin1();
    return crypto_pwhash_str_verify(stored.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size())) == 0;
}

} // namespace PasswordHash
