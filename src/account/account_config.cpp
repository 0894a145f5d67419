#include "account_config.h"

#include <QHostAddress>

AccountConfig AccountConfig::fromBuild()
{
    AccountConfig config;
    config.clientId = QStringLiteral(TANDEMVUE_GOOGLE_CLIENT_ID).trimmed();
    config.authorizationUrl = QUrl(QStringLiteral(TANDEMVUE_GOOGLE_AUTH_URL));
    config.webOrigin = QStringLiteral(TANDEMVUE_WEB_ORIGIN);
    config.organisationLine = QStringLiteral(TANDEMVUE_ORGANISATION_LINE);
    return config;
}

QUrl AccountConfig::endpoint(const QString &path) const
{
    QString origin = webOrigin.trimmed();
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return QUrl(origin + path);
}

QString untrustedEndpointText()
{
    return QStringLiteral(
        "Sign-in is not available: the account addresses of this build are not secure (HTTPS "
        "is required).");
}

bool isTrustedEndpoint(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https"))
        return true;
    if (scheme != QLatin1String("http"))
        return false;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}
