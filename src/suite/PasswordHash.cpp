/*
 * Wraps libsodium's Argon2id. hash and verify work on its encoded string form. settingsOf,
 * hashWithSettings and currentSettings split that string and rebuild it, so a hash can be
 * recomputed from a stored head and compared as text. Every function that hashes or verifies first
 * calls initSodium. Password bytes are held in WipedBytes so they are zeroed when they leave
 * scope.
 */
#include "suite/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <QRegularExpression>
#include <stdexcept>

namespace suite::passwords {

static void initSodium()
{
    // sodium_init runs once per process; a failure is kept in the static, so every later call
    // throws as well.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not start.");
}

// Clears the password's bytes before they go back to the heap.
struct WipedBytes {
    QByteArray bytes;
    // The destructor also runs when crypto_pwhash throws out of the function, so the bytes are
    // wiped on that path too.
    ~WipedBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

QString hash(const QString &password)
{
    initSodium();
    WipedBytes utf8{password.toUtf8()};
    char out[crypto_pwhash_STRBYTES];
    // These are the same interactive limits that currentSettings writes into its head.
    if (crypto_pwhash_str(out, utf8.bytes.constData(), quint64(utf8.bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    // crypto_pwhash_str writes a NUL-terminated ASCII string, which comes through Latin-1
    // unchanged.
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    initSodium();
    const QByteArray stored = storedHash.trimmed().toLatin1();
    // libsodium needs a NUL-terminated string shorter than crypto_pwhash_STRBYTES; empty or
    // overlong text is refused before the call.
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    WipedBytes utf8{password.toUtf8()};
    return crypto_pwhash_str_verify(stored.constData(), utf8.bytes.constData(), quint64(utf8.bytes.size())) == 0;
}

QString settingsOf(const QString &storedHash)
{
    // Capture 1 runs through the "$" after the salt, and the last group is the hash:
    // "$argon2id$v=19$m=65536,t=2,p=1$SALT$HASH" gives "$argon2id$v=19$m=65536,t=2,p=1$SALT$".
    static const QRegularExpression head(
        QStringLiteral("^(\\$argon2id\\$v=[0-9]+\\$m=[0-9]+,t=[0-9]+,p=[0-9]+\\$[A-Za-z0-9+/]+\\$)[A-Za-z0-9+/]+$"));
    const QRegularExpressionMatch m = head.match(storedHash.trimmed());
    return m.hasMatch() ? m.captured(1) : QString();
}

static QByteArray fromBase64(const QString &text)
{
    return QByteArray::fromBase64(text.toLatin1(), QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
}

QString hashWithSettings(const QString &settings, const QString &password)
{
    initSodium();
    static const QRegularExpression pattern(
        QStringLiteral("^\\$argon2id\\$v=19\\$m=([0-9]{1,8}),t=([0-9]{1,2}),p=1\\$([A-Za-z0-9+/]{22})\\$$"));
    const QRegularExpressionMatch m = pattern.match(settings);
    if (!m.hasMatch())
        return {};
    const quint64 memoryKiB = m.captured(1).toULongLong();
    const quint64 passes = m.captured(2).toULongLong();
    const QByteArray salt = fromBase64(m.captured(3));
    // The cost of a login stays within what this program would choose for
    // a new password at most a few times over.
    if (salt.size() != crypto_pwhash_SALTBYTES || passes < crypto_pwhash_OPSLIMIT_MIN || passes > 16
        || memoryKiB * 1024 < crypto_pwhash_MEMLIMIT_MIN || memoryKiB * 1024 > 4 * quint64(crypto_pwhash_MEMLIMIT_MODERATE))
        return {};
    WipedBytes utf8{password.toUtf8()};
    // 32 raw bytes encode to 43 unpadded base64 characters after the head.
    unsigned char out[32];
    if (crypto_pwhash(out, sizeof out, utf8.bytes.constData(), quint64(utf8.bytes.size()),
                      reinterpret_cast<const unsigned char *>(salt.constData()), passes, size_t(memoryKiB * 1024),
                      crypto_pwhash_ALG_ARGON2ID13)
        != 0)
        throw std::runtime_error("Not enough memory to check the password.");
    const QByteArray encoded = QByteArray(reinterpret_cast<const char *>(out), sizeof out)
                                   .toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals);
    // The raw output is wiped, and only its encoding leaves the function.
    sodium_memzero(out, sizeof out);
    return settings + QString::fromLatin1(encoded);
}

QString currentSettings(const QByteArray &salt)
{
    // The salt's length is not checked here; hashWithSettings later refuses any salt that is not
    // 16 bytes.
    return QStringLiteral("$argon2id$v=19$m=%1,t=%2,p=1$%3$")
        .arg(quint64(crypto_pwhash_MEMLIMIT_INTERACTIVE) / 1024)
        .arg(quint64(crypto_pwhash_OPSLIMIT_INTERACTIVE))
        .arg(QString::fromLatin1(salt.toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals)));
}

}  // namespace suite::passwords
