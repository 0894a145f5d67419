#pragma once

#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The primary instance's end of the hand-off: a local server only this user can connect to,
// reading "MEDIA\t" lines from every connection.
class InstanceServer : public QObject {
    Q_OBJECT

public:
    explicit InstanceServer(QObject *parent = nullptr);

    // Listens on name; a server left behind by a dead instance is removed and listening tried
    // once more.
    bool listen(const QString &name);

signals:
    // One per hand-off line; text is trimmed and may be empty (a bare request to come forward,
    // also sent for a connection that closes without sending anything).
    void handoffReceived(const QString &text);

private:
    void acceptConnections();
    void readLines(QLocalSocket *socket);

    QLocalServer *m_server;
};
