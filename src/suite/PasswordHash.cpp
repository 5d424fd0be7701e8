#include "suite/PasswordHash.h"

#include <sodium.h>

#include <QByteArray>
#include <stdexcept>

namespace suite::passwords {

static void initSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("The password library could not start.");
}

// Clears the password's bytes before they go back to the heap.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes() { sodium_memzero(bytes.data(), size_t(bytes.size())); }
};

QString hash(const QString &password)
{
    initSodium();
    WipedBytes utf8{password.toUtf8()};
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.bytes.constData(), quint64(utf8.bytes.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw std::runtime_error("Not enough memory to protect the password.");
    return QString::fromLatin1(out);
}

bool verify(const QString &storedHash, const QString &password)
{
    initSodium();
    const QByteArray stored = storedHash.trimmed().toLatin1();
    if (stored.isEmpty() || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    WipedBytes utf8{password.toUtf8()};
    return crypto_pwhash_str_verify(stored.constData(), utf8.bytes.constData(), quint64(utf8.bytes.size())) == 0;
}

}  // namespace suite::passwords
