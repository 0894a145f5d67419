#pragma once

#include <QString>
#include <QStringList>

// What the phone needs when it does not find the player by itself: this computer's name and
// the address and port to connect to.
struct CastConnectionInfo {
    QString hostName;
    QStringList addresses;  // this computer's IPv4 addresses on its networks
    quint16 port = 0;       // 0: the receiver is not listening
    bool advertised = true; // false when the DNS-SD registration failed
};

// The addresses of the network interfaces that are up, loopback left out.
QStringList localNetworkAddresses();

// The lines the cast dialog shows under its pictures.
QStringList castConnectionLines(const CastConnectionInfo &info);
