#include "base/PasswordHash.h"

#include <sodium.h>
#include <sys/prctl.h>
#include <sys/resource.h>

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
    QByteArray bytes = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    const bool hashed = crypto_pwhash_str(out, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) == 0;
    WipeBytes(bytes);
    return hashed ? QString::fromLatin1(out) : QString();
}

bool IsPasswordHash(const QString& stored)
{
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX));
}

bool VerifyPassword(const QString& hash, const QString& password)
{
    if (!SodiumReady() || !IsPasswordHash(hash)) return false;
    const QByteArray h = hash.toLatin1();
    QByteArray p = password.toUtf8();
    const bool verified =
        crypto_pwhash_str_verify(h.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
    WipeBytes(p);
    return verified;
}

const QString& DummyPasswordHash()
{
    // The hash of 32 random bytes that were thrown away.
    static const QString hash = QStringLiteral(
        "$argon2id$v=19$m=65536,t=2,p=1$TLYCRqJGS49M33OJITyFnQ$gkhomVoNEzDUeCCAnRSpZMEyHJXIAwYELBMV/C086Tw");
    return hash;
}

QString RandomPassword(int length)
{
    static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    if (!SodiumReady()) return {};
    QString password;
    for (int i = 0; i < length; ++i) password += QChar(kAlphabet[randombytes_uniform(sizeof(kAlphabet) - 1)]);
    return password;
}

void WipeText(QString& text)
{
    // A shared copy would be detached (copied) by writing: only a sole copy is overwritten.
    if (text.isDetached() && !text.isEmpty()) sodium_memzero(text.data(), size_t(text.size()) * sizeof(QChar));
    text.clear();
}

void WipeBytes(QByteArray& bytes)
{
    if (bytes.isDetached() && !bytes.isEmpty()) sodium_memzero(bytes.data(), size_t(bytes.size()));
    bytes.clear();
}

void WipeBytes(std::string& bytes)
{
    if (!bytes.empty()) sodium_memzero(bytes.data(), bytes.size());
    bytes.clear();
}

bool KeepSecretsOutOfCoreDumps()
{
    const rlimit none{0, 0};
    const bool noCore = setrlimit(RLIMIT_CORE, &none) == 0;
    return prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0 && noCore;
}
