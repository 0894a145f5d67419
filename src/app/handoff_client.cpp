#include "handoff_client.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QThread>

namespace {
constexpr int kTryIntervalMs = 150;
}

void sendHandoff(const QString &serverName, const QByteArray &message)
{
    QLocalSocket socket;
    QElapsedTimer clock;
    clock.start();
    for (int attempt = 0;; ++attempt) {
        socket.abort();
        socket.connectToServer(serverName, QIODevice::ReadWrite);
        if (socket.waitForConnected(kTryIntervalMs)) {
            if (!message.isEmpty()) {
                socket.write(message);
                socket.waitForBytesWritten(1000);
            }
            socket.disconnectFromServer();
            if (socket.state() != QLocalSocket::UnconnectedState)
                socket.waitForDisconnected(1000);
            return;
        }
        if (clock.elapsed() >= handoffPatienceMs)
            return;
        // A refused connect returns at once: keep the tries apart so that they cover the time.
        const qint64 nextTry = qint64(attempt + 1) * kTryIntervalMs;
        if (clock.elapsed() < nextTry)
            QThread::msleep(quint64(nextTry - clock.elapsed()));
    }
}
