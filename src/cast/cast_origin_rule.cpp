#include "cast_origin_rule.h"

#include <QUrl>

#include <algorithm>

namespace {

bool isWebScheme(const QString &scheme)
{
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

// IPv4 peers of the dual-stack socket show as ::ffff:a.b.c.d; the scope of a link-local IPv6
// address does not make it another machine.
QHostAddress plainAddress(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    if (isV4)
        return QHostAddress(v4);
    QHostAddress plain = address;
    plain.setScopeId(QString());
    return plain;
}

} // namespace

QString normalizedWebOrigin(const QString &origin)
{
    const QUrl url(origin.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || !isWebScheme(scheme) || url.host().isEmpty())
        return QString();
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    // An IPv6 host keeps its brackets: "[::1]:8080" and "[::1:8080]" are different origins.
    const QString host = url.host().toLower();
    QString text =
        scheme + QStringLiteral("://") +
        (host.contains(QLatin1Char(':')) ? QLatin1Char('[') + host + QLatin1Char(']') : host);
    if (url.port(defaultPort) != defaultPort)
        text += QLatin1Char(':') + QString::number(url.port());
    return text;
}

bool castOriginAccepted(const QString &origin, const QStringList &allowedOrigins,
                        bool peerIsThisMachine)
{
    const QString text = origin.trimmed();
    if (text.isEmpty())
        return true;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    const QString scheme = colon > 0 ? text.left(colon).toLower() : QString();
    if (isWebScheme(scheme)) {
        const QString normalized = normalizedWebOrigin(text);
        return !normalized.isEmpty() &&
               std::any_of(allowedOrigins.cbegin(), allowedOrigins.cend(),
                           [&](const QString &allowed) {
                               return normalizedWebOrigin(allowed) == normalized;
                           });
    }
    // "null" and other schemes: a phone's web view or app elsewhere on the network; on this
    // machine a browser page or extension, unless the user listed it.
    if (!peerIsThisMachine)
        return true;
    return std::any_of(allowedOrigins.cbegin(), allowedOrigins.cend(), [&](const QString &allowed) {
        return allowed.trimmed().compare(text, Qt::CaseInsensitive) == 0;
    });
}

bool castPeerIsThisMachine(const QHostAddress &peer, const QList<QHostAddress> &ownAddresses)
{
    const QHostAddress address = plainAddress(peer);
    if (address.isNull())
        return false;
    if (address.isLoopback())
        return true;
    return std::any_of(ownAddresses.cbegin(), ownAddresses.cend(),
                       [&](const QHostAddress &own) { return plainAddress(own) == address; });
}
