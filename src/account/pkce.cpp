#include "pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <array>

namespace {

constexpr auto kUrlSafe = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

QByteArray makeRandomToken()
{
    std::array<quint32, 8> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char *>(words.data()),
                           int(words.size() * sizeof(quint32)));
    return bytes.toBase64(kUrlSafe);
}

QByteArray makeCodeVerifier()
{
    // Unpadded base64url of 32 bytes is exactly 43 characters of [A-Za-z0-9_-], all unreserved.
    return makeRandomToken();
}

QByteArray s256Challenge(const QByteArray &verifier)
{
    return QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(kUrlSafe);
}
