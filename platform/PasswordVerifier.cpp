/*
 * Makes and checks PBKDF2-HMAC-SHA256 verifiers through OpenSSL, written as scheme, count, base64
 * salt and base64 key joined by '$'. Making one draws a 16-byte system-random salt and derives a
 * 32-byte key. Checking parses the four fields, refuses out-of-range counts and bad base64,
 * derives again with the stored salt and count, and compares without an early exit. The count for
 * new verifiers is a process-wide atomic, clamped when set.
 */
#include "PasswordVerifier.h"

#include <QRandomGenerator>
#include <QStringList>

#include <openssl/evp.h>

#include <atomic>

namespace varnel {

namespace {
constexpr char kScheme[] = "pbkdf2-sha256";
constexpr int kSaltBytes = 16;
constexpr int kKeyBytes = 32;
constexpr int kMaxIterations = 10000000; // a stored value cannot stall the check for long

std::atomic<int> g_iterations{kPasswordIterations};

// PBKDF2-HMAC-SHA256. The library's own derivation keys the HMAC afresh at every round and
// takes several times as long for the same strength, which a user feels at every check.
QByteArray derive(const QString &secret, const QByteArray &salt, int iterations)
{
    const QByteArray text = secret.toUtf8();
    QByteArray key(kKeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(text.constData(), static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char *>(salt.constData()), static_cast<int>(salt.size()),
                          iterations, EVP_sha256(), kKeyBytes, reinterpret_cast<unsigned char *>(key.data())) != 1)
        return {}; // matches no stored key: every stored key has kKeyBytes
    return key;
}

// The XOR of every byte pair is ORed together with no early exit, so the time depends only on the
// length.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

int passwordIterations()
{
    return g_iterations.load();
}

void setPasswordIterations(int iterations)
{
    // Clamped to 1..kMaxIterations: 0 becomes 1 and 20000000 becomes 10000000, the range
    // checkPasswordVerifier accepts.
    g_iterations.store(qBound(1, iterations, kMaxIterations));
}

QString makePasswordVerifier(const QString &secret)
{
    return makePasswordVerifier(secret, passwordIterations());
}

QString makePasswordVerifier(const QString &secret, int iterations)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // fillRange writes whole 32-bit words, so the 16 bytes are filled as 4 of them.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()), kSaltBytes / 4);
    return QStringLiteral("%1$%2$%3$%4")
        .arg(QLatin1String(kScheme))
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()), QString::fromLatin1(derive(secret, salt, iterations).toBase64()));
}

bool checkPasswordVerifier(const QString &secret, const QString &verifier)
{
    // trimmed() lets a stored verifier carry surrounding blanks or a line end.
    const QStringList parts = verifier.trimmed().split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String(kScheme))
        return false;
    bool ok = false;
    const int iterations = parts[1].toInt(&ok);
    if (!ok || iterations < 1 || iterations > kMaxIterations)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[2].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[3].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An empty salt or a key not 32 bytes long cannot come from makePasswordVerifier and matches
    // nothing.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != kKeyBytes)
        return false;
    return sameBytes(derive(secret, salt.decoded, iterations), key.decoded);
}

} // namespace varnel
