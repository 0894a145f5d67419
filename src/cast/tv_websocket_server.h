#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>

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
// - at most Limits::clients connections at once, and at most Limits::clientsPerHost from one
//   other host (this machine is not held to that); further ones are closed with 1013;
// - a connection that has not finished its handshake after handshakeTimeoutMs is dropped; one
//   that has sent nothing (not even a ping) for Limits::idleMs is closed with 1001, and one
//   whose fragmented message is not finished after Limits::unfinishedMessageMs with 1008;
// - incoming messages are capped (maxIncomingMessageBytes; past it the connection closes with
//   1009), and a client that lets more than maxUnsentBytes pile up unsent is closed with 1008,
//   so that a client which stops reading cannot hold our memory; a client whose messages wait
//   for more than maxWaitingBytes is closed with 1008 too.
//
// Messages wait in a queue per client and are handled in turns, one of each client at a time
// and a few milliseconds per event-loop turn: a phone's burst neither starves another phone
// nor stops the picture.
//
// GUI thread only.
class TvWebSocketServer : public QObject {
    Q_OBJECT

public:
    // A command is tiny; a playlist of a few thousand items fits well within this.
    static constexpr qint64 maxIncomingMessageBytes = 1024 * 1024;
    static constexpr qint64 maxUnsentBytes = 1024 * 1024;
    static constexpr qint64 maxWaitingBytes = 4 * 1024 * 1024;
    static constexpr int maxClients = 32;
    static constexpr int handshakeTimeoutMs = 5000;

    struct Limits {
        int clients = maxClients;
        int clientsPerHost = maxClients / 2;
        int idleMs = 60000;
        int unfinishedMessageMs = 10000;
    };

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
    // The same, for an answer that comes later: a sender that has left by then gets nothing.
    std::function<void(const QJsonObject &)> laterReplyToCommandSender();

    // The http(s) origins whose pages may connect (a browser-based remote of the maker's own,
    // say); compared as "scheme://host[:port]".
    void setAllowedOrigins(const QStringList &origins) { m_allowedOrigins = origins; }
    // Tests make the time limits short.
    void setLimits(const Limits &limits);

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
    struct Client {
        QHostAddress host;
        bool thisMachine = false;
        // Bytes handed to the socket and not yet written to the network.
        qint64 unsent = 0;
        qint64 lastHeardMs = 0;
        qint64 unfinishedSinceMs = -1; // a fragmented message is under way
        std::deque<QString> waiting;
        qint64 waitingBytes = 0;

        // The oldest waiting message, taken off the queue and its bytes.
        QString takeWaiting()
        {
            QString message = std::move(waiting.front());
            waiting.pop_front();
            waitingBytes -= message.size() * qint64(sizeof(QChar));
            return message;
        }
    };

    void checkOrigin(QWebSocketCorsAuthenticator *authenticator);
    void turnAway(QWebSocket *socket, int closeCode, const QString &reason);
    void send(QWebSocket *socket, const QString &text);
    void removeClient(QWebSocket *socket);
    void watchActivity(QWebSocket *socket);
    void heard(QWebSocket *socket);
    void frameReceived(QWebSocket *socket, bool lastFrame);
    void checkIdle();
    void handleWaiting();
    void handle(QWebSocket *socket, const QString &message);
    int clientsFrom(const QHostAddress &host) const;

    quint16 m_port;
    QWebSocketServer *m_server = nullptr;
    QList<QWebSocket *> m_clients;
    QHash<QWebSocket *, Client> m_state;
    Limits m_limits;
    QElapsedTimer m_clock;
    QTimer m_idleCheck;
    bool m_handling = false; // a turn of handleWaiting is queued
    QStringList m_allowedOrigins;
    QSet<QString> m_refusedOrigins;
    QPointer<QWebSocket> m_commandSender;
};
