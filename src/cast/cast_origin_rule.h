#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

// Which WebSocket connections the cast server takes, by their Origin header and where they come
// from. A browser sends the origin of the page that opens the socket, so any web page could
// otherwise drive the player and read what the user watches. Sandboxed frames, data: and file:
// pages send "null", browser extensions a scheme of their own (chrome-extension://...). The phone
// app sends none, "null" (a web view) or a scheme of its own, but always from another host: from
// this machine, only programs without an Origin (no browser) are served, besides what the user
// listed.

// The origin as "scheme://host[:port]" in lower case, without the scheme's default port; empty
// when the text is not an http or https origin.
QString normalizedWebOrigin(const QString &origin);

// True when a connection with this Origin may use the cast server:
// - no Origin header: always;
// - an http(s) origin: only when allowedOrigins lists it (compared in normalized form);
// - "null" and any other scheme: from other hosts; from this machine (peerIsThisMachine) only
//   when allowedOrigins lists it ("null" accepts it from anywhere).
bool castOriginAccepted(const QString &origin, const QStringList &allowedOrigins,
                        bool peerIsThisMachine);

// True for a loopback peer and for one of ownAddresses (this machine's own, as the network
// interfaces list them); IPv4 peers of a dual-stack server arrive as ::ffff:a.b.c.d.
bool castPeerIsThisMachine(const QHostAddress &peer, const QList<QHostAddress> &ownAddresses);
