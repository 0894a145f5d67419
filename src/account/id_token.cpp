#include "id_token.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

QString idTokenNonce(const QString &idToken)
{
    const QStringList parts = idToken.split(QLatin1Char('.'));
    if (parts.size() != 3 || parts.at(1).isEmpty())
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        parts.at(1).toLatin1(),
        QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    const QJsonDocument payload = QJsonDocument::fromJson(*decoded);
    if (!payload.isObject())
        return {};
    return payload.object().value(QLatin1String("nonce")).toString();
}
