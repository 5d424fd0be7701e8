#pragma once

#include <QString>

// Passwords are stored only as salted, slow hashes (Argon2id, through
// libsodium); the hash text carries its own salt and cost parameters.
namespace suite::passwords {

// A new hash of the password; throws std::runtime_error when the hashing
// cannot get its memory.
QString hash(const QString &password);

// True when the password matches a hash made by hash().
bool verify(const QString &storedHash, const QString &password);

}  // namespace suite::passwords
