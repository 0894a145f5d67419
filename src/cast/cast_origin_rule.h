#pragma once

#include <QString>
#include <QStringList>

// Which WebSocket upgrades the cast server takes, by their Origin header. A browser sends the
// origin of the page that opens the socket, so any web page could otherwise drive the player
// and read what the user watches; the phone app sends none, "null" or a scheme of its own.

// The origin as "scheme://host[:port]" in lower case, without the scheme's default port; empty
// when the text is not an http or https origin.
QString normalizedWebOrigin(const QString &origin);

// True for no origin, "null", a non-web scheme, and an http(s) origin that equals one of
// allowedOrigins (compared in normalized form).
bool castOriginAccepted(const QString &origin, const QStringList &allowedOrigins);
