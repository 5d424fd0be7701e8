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

// The head of a hash: algorithm, cost parameters and salt, up to and
// including the "$" before the hash itself; empty for a text that is none.
QString settingsOf(const QString &storedHash);
// The hash that hash() would have made of the password with these settings
// (the head settingsOf gives): equal to the stored hash exactly when the
// password is right. Empty for settings it cannot use (another algorithm,
// a salt of another length, a cost beyond what a login may take).
QString hashWithSettings(const QString &settings, const QString &password);
// The settings hash() uses now, with `salt` (16 bytes) as the salt.
QString currentSettings(const QByteArray &salt);

}  // namespace suite::passwords
