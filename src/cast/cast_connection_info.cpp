#include "cast_connection_info.h"

#include <QHostAddress>
#include <QHostInfo>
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

CastConnectionInfo thisComputerCastConnection(quint16 port, bool advertised)
{
    CastConnectionInfo info;
    info.hostName = QHostInfo::localHostName();
    info.addresses = localNetworkAddresses();
    info.port = port;
    info.advertised = advertised;
    return info;
}

bool castHasNoNetwork(const CastConnectionInfo &info)
{
    return info.port != 0 && info.addresses.isEmpty();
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
    // Without a network the phone can neither find the player nor reach it by hand: say that,
    // and what helps, instead of an address that does not exist.
    if (castHasNoNetwork(info)) {
        lines.append(QStringLiteral("This computer is not connected to a network, so the phone "
                                    "cannot reach it."));
        lines.append(QStringLiteral("Connect it to the same Wi-Fi or home network as your phone, "
                                    "then open this window again."));
        return lines;
    }
    lines.append(QStringLiteral("Address: %1, port %2")
                     .arg(info.addresses.join(QStringLiteral(" or ")))
                     .arg(info.port));
    if (!info.advertised)
        lines.append(QStringLiteral("The phone cannot find this player by itself: enter this "
                                    "address and port in the Quillora app by hand."));
    return lines;
}
