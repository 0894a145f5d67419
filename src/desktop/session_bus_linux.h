#pragma once

#include <QString>

// Whether the desktop has a session bus for us. Asked before the first use of Qt's session bus,
// so that a player started outside a desktop session (no DBUS_SESSION_BUS_ADDRESS, no bus at
// $XDG_RUNTIME_DIR/bus) does not make libdbus autolaunch a private bus that nobody listens on.
// Empty when there is one, else why not.
QString sessionBusMissing();
