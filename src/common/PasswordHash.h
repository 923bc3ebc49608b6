#pragma once

#include <QString>

// Passwords of the application's users are kept as argon2id hash strings, never in clear.
namespace PasswordHash {

// An argon2id string ("$argon2id$..."), or an empty text when hashing failed.
QString hash(const QString& password);

// Whether a stored value is one of our hashes (an older database may still hold plain text).
bool isHash(const QString& stored);

// Checks a typed password against a stored hash; exact and case-sensitive.
bool verify(const QString& password, const QString& storedHash);

} // namespace PasswordHash
