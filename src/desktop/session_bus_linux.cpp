#include "session_bus_linux.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QFileInfo>

QString sessionBusMissing()
{
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty() || !QFileInfo(runtime + QStringLiteral("/bus")).exists())
            return QStringLiteral("DBUS_SESSION_BUS_ADDRESS is not set");
    }
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return bus.lastError().message();
    return QString();
}
