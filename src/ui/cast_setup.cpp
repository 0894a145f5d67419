#include "cast_setup.h"

#include "cast_protocol.h"
#include "player_settings.h"
#include "ui_log.h"

#include <QHostInfo>

quint16 castServerPort()
{
    const QByteArray text = qgetenv("TANDEMVUE_CAST_PORT").trimmed();
    if (text.isEmpty())
        return castPort;
    bool ok = false;
    const uint port = text.toUInt(&ok);
    if (!ok || port > 65535) {
        qCWarning(lcUi, "TANDEMVUE_CAST_PORT is not a port number, casting uses %u",
                  unsigned(castPort));
        return castPort;
    }
    return quint16(port);
}

QString castInstanceNameFor(const QString &hostName)
{
    return QStringLiteral("%1 (%2)").arg(QLatin1String(castProductName),
                                         hostName.section(QLatin1Char('.'), 0, 0));
}

QString castInstanceName()
{
    return castInstanceNameFor(QHostInfo::localHostName());
}

QStringList castAllowedOrigins()
{
    QStringList origins{QStringLiteral(TANDEMVUE_WEB_ORIGIN)};
    origins += PlayerSettings::castAllowedOrigins();
    return origins;
}
