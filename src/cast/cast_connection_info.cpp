#include "cast_connection_info.h"

#include <QHostAddress>
#include <QNetworkInterface>

QStringList localNetworkAddresses()
{
    QStringList addresses;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &interface : interfaces) {
        const auto flags = interface.flags();
        if (!flags.testFlag(QNetworkInterface::IsUp) ||
            !flags.testFlag(QNetworkInterface::IsRunning) ||
            flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            const QHostAddress address = entry.ip();
            if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
                addresses.append(address.toString());
        }
    }
    addresses.removeDuplicates();
    return addresses;
}

QStringList castConnectionLines(const CastConnectionInfo &info)
{
    QStringList lines;
    lines.append(QStringLiteral("This computer: %1").arg(info.hostName));
    if (info.port == 0) {
        lines.append(QStringLiteral("The cast receiver is not running: its port could not be "
                                    "opened."));
        return lines;
    }
    const QString where = info.addresses.isEmpty() ? QStringLiteral("no network address found")
                                                   : info.addresses.join(QStringLiteral(" or "));
    lines.append(QStringLiteral("Address: %1, port %2").arg(where).arg(info.port));
    if (!info.advertised)
        lines.append(QStringLiteral("DNS-SD registration failed: the phone does not find this "
                                    "player by itself; enter the address and port in the phone "
                                    "app by hand."));
    return lines;
}
