#pragma once

#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

class QWebSocket;
class QWebSocketServer;

// Accepts the phone app's WebSocket connections, greets each client, checks every text message
// and hands valid commands on through commandReceived. It knows nothing of playback: its owner
// connects the signals and calls broadcast with the status reports.
//
// The port is open to the local network on purpose: the phone app finds it by DNS-SD and speaks
// no login. Each connection's incoming messages are capped (maxIncomingMessageBytes), so one
// oversized message closes that connection with code 1009 instead of filling memory.
//
// GUI thread only.
class TvWebSocketServer : public QObject {
    Q_OBJECT

public:
    // A command is tiny; a playlist of a few thousand items fits well within this.
    static constexpr qint64 maxIncomingMessageBytes = 1024 * 1024;

    explicit TvWebSocketServer(quint16 port, QObject *parent = nullptr);
    ~TvWebSocketServer() override;

    // Starts listening on every local address (IPv4 and IPv6); true when listening, also when
    // already listening. No retry of its own.
    bool start();
    // Sends the object as compact JSON to every client that is connected.
    void broadcast(const QJsonObject &message);

    // The configured port; listeningPort is the one in use (they differ only for port 0, which
    // lets the system choose, as tests do).
    quint16 port() const { return m_port; }
    quint16 listeningPort() const;
    bool isListening() const { return m_server != nullptr; }
    int clientCount() const { return int(m_clients.size()); }

signals:
    // One valid command: the trimmed "action" value and the whole message object.
    void commandReceived(const QString &command, const QJsonObject &object);
    // true when the first client arrives, false when the last one leaves; not for the others.
    void connectionStateChanged(bool connected);

private slots:
    void onNewConnection();
    void onTextMessageReceived(const QString &message);
    void onSocketDisconnected();

private:
    void removeClient(QWebSocket *socket);

    quint16 m_port;
    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_clients;
};
