#pragma once

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

class QWebSocket;
class QWebSocketCorsAuthenticator;
class QWebSocketServer;

// Accepts the phone app's WebSocket connections, greets each client, checks every text message
// and hands valid commands on through commandReceived. It knows nothing of playback: its owner
// connects the signals and calls broadcast with the status reports.
//
// The port is open to the local network on purpose: the phone app finds it by DNS-SD and speaks
// no login. What keeps that door safe:
// - web pages are turned away: an upgrade whose Origin is an http(s) origin not in
//   allowedOrigins gets HTTP 403; from this machine (loopback or one of its own addresses) an
//   Origin "null" or of another scheme (sandboxed frames, file: pages, browser extensions) is
//   closed with 1008 before the greeting, unless allowedOrigins lists it. From other hosts no
//   origin, "null" and other schemes are served: that is how the phone app connects;
// - at most maxClients connections at once; further ones are closed with 1013;
// - a connection that has not finished its handshake after handshakeTimeoutMs is dropped;
// - incoming messages are capped (maxIncomingMessageBytes; past it the connection closes with
//   1009), and a client that lets more than maxUnsentBytes pile up unsent is closed with 1008,
//   so that a client which stops reading cannot hold our memory.
//
// GUI thread only.
class TvWebSocketServer : public QObject {
    Q_OBJECT

public:
    // A command is tiny; a playlist of a few thousand items fits well within this.
    static constexpr qint64 maxIncomingMessageBytes = 1024 * 1024;
    static constexpr qint64 maxUnsentBytes = 1024 * 1024;
    static constexpr int maxClients = 32;
    static constexpr int handshakeTimeoutMs = 5000;

    explicit TvWebSocketServer(quint16 port, QObject *parent = nullptr);
    ~TvWebSocketServer() override;

    // Starts listening on every local address (IPv4 and IPv6); true when listening, also when
    // already listening. No retry of its own.
    bool start();
    // Sends the object as compact JSON to every client that is connected.
    void broadcast(const QJsonObject &message);
    // Sends the object to the client whose command is being delivered through commandReceived;
    // does nothing outside that signal.
    void replyToCommandSender(const QJsonObject &message);

    // The http(s) origins whose pages may connect (a browser-based remote of the maker's own,
    // say); compared as "scheme://host[:port]".
    void setAllowedOrigins(const QStringList &origins) { m_allowedOrigins = origins; }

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
    void checkOrigin(QWebSocketCorsAuthenticator *authenticator);
    void turnAway(QWebSocket *socket, int closeCode, const QString &reason);
    void send(QWebSocket *socket, const QString &text);
    void removeClient(QWebSocket *socket);

    quint16 m_port;
    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_clients;
    // Bytes handed to each client's socket and not yet written to the network.
    QHash<QWebSocket *, qint64> m_unsent;
    QStringList m_allowedOrigins;
    QSet<QString> m_refusedOrigins;
    QPointer<QWebSocket> m_commandSender;
};
