#include "cast_origin_rule.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

} // namespace

QString normalizedWebOrigin(const QString &origin)
{
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !isWebScheme(scheme) || url.host().isEmpty())
        return QString();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    QString text = scheme + QStringLiteral("://") + url.host().toLower();
    if (url.port(defaultPort) != defaultPort)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

bool castOriginAccepted(const QString &origin, const QStringList &allowedOrigins)
{
    const QString text = origin.trimmed();
    if (text.isEmpty() || text == QLatin1String("null"))
        return true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? text.left(colon).toLower() : QString();
    if (!isWebScheme(scheme))
        return true;
    const QString normalized = normalizedWebOrigin(text);
    if (normalized.isEmpty())
        return false;
    return std::any_of(allowedOrigins.cbegin(), allowedOrigins.cend(), [&](const QString &allowed) {
        return normalizedWebOrigin(allowed) == normalized;
    });
}
