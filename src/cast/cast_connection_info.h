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

// This computer's name and addresses now, with the receiver's port and announcement.
CastConnectionInfo thisComputerCastConnection(quint16 port, bool advertised);

// True when the receiver listens but this computer has no network a phone could be on.
bool castHasNoNetwork(const CastConnectionInfo &info);

// The lines the cast dialog shows under its pictures.
QStringList castConnectionLines(const CastConnectionInfo &info);
