#include "base/PasswordHash.h"

#include <sodium.h>

namespace {

bool SodiumReady()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

QString HashPassword(const QString& password)
{
    if (!SodiumReady()) return {};
    const QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    if (!SodiumReady() || !IsPasswordHash(hash)) return false;
    const QByteArray h = hash.toLatin1();
    const QByteArray p = password.toUtf8();
    return crypto_pwhash_str_verify(h.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
}

const QString& DummyPasswordHash()
{
    // The hash of 32 random bytes that were thrown away.
    static const QString hash = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$TLYCRqJGS49M33OJITyFnQ$gkhomVoNEzDUeCCAnRSpZMEyHJXIAwYELBMV/C086Tw");
    return hash;
}
