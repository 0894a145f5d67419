#pragma once

#include <QString>
#include <QStringList>

// The WebSocket port of the cast receiver: 8887, the port the phone app knows. The environment
// variable TANDEMVUE_CAST_PORT overrides it for tests, so that a test never takes the port of a
// player that is running on the same machine; "0" lets the system choose. This is the only place
// that reads it.
quint16 castServerPort();

// The DNS-SD instance name the phone app shows: "Tandemvue (HOST)", HOST being the machine's
// host name without its domain.
QString castInstanceName();
// The same rule for a given host name, kept apart so that it can be checked.
QString castInstanceNameFor(const QString &hostName);

// The web origins whose pages may use the cast server: the maker's own web origin (a build
// setting) and those listed in the setting "cast/allowedOrigins".
QStringList castAllowedOrigins();
