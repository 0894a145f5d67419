#include "tv_websocket_server.h"

#include "cast_log.h"
#include "cast_origin_rule.h"
#include "cast_protocol.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

#include <chrono>

namespace {

// 1013 is not among the close codes Qt 6.4 names.
constexpr int kCloseTryAgainLater = 1013;
// How long a turned-away client may take to answer our close before its socket is dropped.
constexpr int kCloseGraceMs = 2000;

// The frame header a server puts before a payload of this size (unmasked).
qint64 frameHeaderBytes(qint64 payload)
{
    return payload < 126 ? 2 : payload <= 0xFFFF ? 4 : 10;
}

} // namespace

TvWebSocketServer::TvWebSocketServer(quint16 port, QObject *parent) : QObject(parent), m_port(port)
{}

TvWebSocketServer::~TvWebSocketServer()
{
    if (!m_server)
        return;
    for (QWebSocket *socket : std::as_const(m_clients)) {
        // Our own handler must not run for sockets that are going away with us.
        disconnect(socket, nullptr, this, nullptr);
        socket->close(QWebSocketProtocol::CloseCodeNormal, QString());
        socket->deleteLater();
    }
    m_clients.clear();
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
}

bool TvWebSocketServer::start()
{
    if (m_server)
        return true;
    m_server = new QWebSocketServer(QString::fromLatin1(castProductName),
                                    QWebSocketServer::NonSecureMode, this);
    m_server->setHandshakeTimeout(std::chrono::milliseconds(handshakeTimeoutMs));
    connect(m_server, &QWebSocketServer::newConnection, this, &TvWebSocketServer::onNewConnection);
    connect(m_server, &QWebSocketServer::originAuthenticationRequired, this,
            &TvWebSocketServer::checkOrigin);
    if (!m_server->listen(QHostAddress::Any, m_port)) {
        qCWarning(lcCast) << "WebSocket server cannot listen:" << m_server->errorString();
        delete m_server;
        m_server = nullptr;
        return false;
    }
    return true;
}

quint16 TvWebSocketServer::listeningPort() const
{
    return m_server ? m_server->serverPort() : 0;
}

void TvWebSocketServer::checkOrigin(QWebSocketCorsAuthenticator *authenticator)
{
    const QString origin = authenticator->origin();
    // Qt does not tell who asks here: web pages are refused now, with HTTP 403; what else this
    // machine may not send is refused once the peer is known (onNewConnection).
    const bool accepted = castOriginAccepted(origin, m_allowedOrigins, false);
    authenticator->setAllowed(accepted);
    // A page may retry in a loop: one line per origin is enough to see what happens.
    if (!accepted && !m_refusedOrigins.contains(origin) && m_refusedOrigins.size() < 256) {
        m_refusedOrigins.insert(origin);
        qCWarning(lcCast) << "refused a WebSocket connection from the web page origin"
                          << origin.left(200);
    }
}

void TvWebSocketServer::broadcast(const QJsonObject &message)
{
    if (m_clients.isEmpty())
        return;
    const QString text = castMessageText(message);
    // A copy: a client that is too far behind leaves the list while we go through it.
    const QList<QWebSocket *> clients = m_clients;
    for (QWebSocket *socket : clients) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            send(socket, text);
    }
}

void TvWebSocketServer::replyToCommandSender(const QJsonObject &message)
{
    if (m_commandSender && m_clients.contains(m_commandSender.data()))
        send(m_commandSender, castMessageText(message));
}

void TvWebSocketServer::send(QWebSocket *socket, const QString &text)
{
    const qint64 payload = socket->sendTextMessage(text);
    qint64 &unsent = m_unsent[socket];
    unsent += payload + frameHeaderBytes(payload);
    if (unsent <= maxUnsentBytes)
        return;
    qCWarning(lcCast) << "closing a cast client that does not read what it is sent";
    removeClient(socket);
    turnAway(socket, QWebSocketProtocol::CloseCodePolicyViolated,
             QStringLiteral("Too much unsent data"));
}

void TvWebSocketServer::onNewConnection()
{
    if (!m_server)
        return;
    QWebSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    const QString origin = socket->origin();
    if (!castOriginAccepted(
            origin, m_allowedOrigins,
            castPeerIsThisMachine(socket->peerAddress(), QNetworkInterface::allAddresses()))) {
        // Before the greeting and without reading a message: the page learns nothing and
        // drives nothing.
        if (!m_refusedOrigins.contains(origin) && m_refusedOrigins.size() < 256) {
            m_refusedOrigins.insert(origin);
            qCWarning(lcCast) << "refused a WebSocket connection from this machine with the origin"
                              << origin.left(200);
        }
        turnAway(socket, QWebSocketProtocol::CloseCodePolicyViolated,
                 QStringLiteral("Origin not allowed"));
        return;
    }
    if (m_clients.size() >= maxClients) {
        turnAway(socket, kCloseTryAgainLater, QStringLiteral("Try again later"));
        return;
    }
    socket->setMaxAllowedIncomingMessageSize(quint64(maxIncomingMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxIncomingMessageBytes));

    const bool wasEmpty = m_clients.isEmpty();
    m_clients.append(socket);
    m_unsent.insert(socket, 0);
    connect(socket, &QWebSocket::textMessageReceived, this,
            &TvWebSocketServer::onTextMessageReceived);
    connect(socket, &QWebSocket::disconnected, this, &TvWebSocketServer::onSocketDisconnected);
    connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 written) {
        auto unsent = m_unsent.find(socket);
        if (unsent != m_unsent.end())
            *unsent = std::max<qint64>(0, *unsent - written);
    });
    // Binary messages are not part of the protocol: nothing listens to them.

    send(socket, castMessageText(castGreeting()));
    if (wasEmpty)
        emit connectionStateChanged(true);

    // A peer that left while the connection waited in the queue has already said disconnected,
    // before anyone listened; without this it would count as connected for ever.
    if (socket->state() != QAbstractSocket::ConnectedState) {
        removeClient(socket);
        socket->deleteLater();
    }
}

void TvWebSocketServer::turnAway(QWebSocket *socket, int closeCode, const QString &reason)
{
    connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(QWebSocketProtocol::CloseCode(closeCode), reason);
    // A peer that never answers the close (or never reads it) is not waited for.
    QTimer::singleShot(kCloseGraceMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void TvWebSocketServer::onTextMessageReceived(const QString &message)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const CastMessage parsed = parseCastMessage(message);
    if (!parsed.valid) {
        send(socket, castMessageText(castErrorReply(parsed.error)));
        return;
    }
    const QPointer<QWebSocket> previous = m_commandSender;
    m_commandSender = socket;
    emit commandReceived(parsed.action, parsed.object);
    m_commandSender = previous;
}

void TvWebSocketServer::onSocketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    removeClient(socket);
    socket->deleteLater();
}

void TvWebSocketServer::removeClient(QWebSocket *socket)
{
    m_unsent.remove(socket);
    if (m_clients.removeAll(socket) == 0)
        return;
    disconnect(socket, nullptr, this, nullptr);
    if (m_clients.isEmpty())
        emit connectionStateChanged(false);
}
