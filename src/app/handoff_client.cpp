#include "handoff_client.h"

#include <QLocalSocket>

void sendHandoff(const QString &serverName, const QByteArray &message)
{
    QLocalSocket socket;
    for (int attempt = 0; attempt < 20; ++attempt) {
        socket.abort();
        socket.connectToServer(serverName, QIODevice::ReadWrite);
        if (!socket.waitForConnected(150))
            continue;
        if (!message.isEmpty()) {
            socket.write(message);
            socket.waitForBytesWritten(1000);
        }
        socket.disconnectFromServer();
        if (socket.state() != QLocalSocket::UnconnectedState)
            socket.waitForDisconnected(1000);
        return;
    }
}
