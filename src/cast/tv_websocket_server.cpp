#include "tv_websocket_server.h"

#include "cast_log.h"
#include "cast_origin_rule.h"
#include "cast_protocol.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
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
// How long one event-loop turn may spend on waiting messages.
constexpr qint64 kTurnNs = 3'000'000;

// One host, whichever way it reached us (an IPv4 peer may arrive as an IPv4-mapped IPv6
// address).
QHostAddress hostOf(const QHostAddress &peer)
{
    bool isV4 = false;
    const quint32 v4 = peer.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : QHostAddress(peer.toIPv6Address());
}

// The frame header a server puts before a payload of this size (unmasked).
qint64 frameHeaderBytes(qint64 payload)
{
    return payload < 126 ? 2 : payload <= 0xFFFF ? 4 : 10;
}

} // namespace

TvWebSocketServer::TvWebSocketServer(quint16 port, QObject *parent) : QObject(parent), m_port(port)
{
    m_clock.start();
    connect(&m_idleCheck, &QTimer::timeout, this, &TvWebSocketServer::checkIdle);
    setLimits(Limits());
}

void TvWebSocketServer::setLimits(const Limits &limits)
{
    m_limits = limits;
    // Closed within a tenth of the limit of its time.
    m_idleCheck.setInterval(
        std::max(10, std::min(m_limits.idleMs, m_limits.unfinishedMessageMs) / 10));
    if (!m_clients.isEmpty())
        m_idleCheck.start();
}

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

std::function<void(const QJsonObject &)> TvWebSocketServer::laterReplyToCommandSender()
{
    const QPointer<TvWebSocketServer> self(this);
    const QPointer<QWebSocket> sender = m_commandSender;
    return [self, sender](const QJsonObject &message) {
        if (self && sender && self->m_clients.contains(sender.data()))
            self->send(sender, castMessageText(message));
    };
}

void TvWebSocketServer::send(QWebSocket *socket, const QString &text)
{
    const qint64 payload = socket->sendTextMessage(text);
    auto state = m_state.find(socket);
    if (state == m_state.end())
        return;
    state->unsent += payload + frameHeaderBytes(payload);
    if (state->unsent <= maxUnsentBytes)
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
    // Asked once per connection: listing the machine's addresses is not free.
    const bool thisMachine =
        castPeerIsThisMachine(socket->peerAddress(), QNetworkInterface::allAddresses());
    if (!castOriginAccepted(origin, m_allowedOrigins, thisMachine)) {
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
    Client client;
    client.host = hostOf(socket->peerAddress());
    client.thisMachine = thisMachine;
    client.lastHeardMs = m_clock.elapsed();
    // Only greeted clients count; this machine is not held to the share of one host.
    if (m_clients.size() >= m_limits.clients ||
        (!client.thisMachine && clientsFrom(client.host) >= m_limits.clientsPerHost)) {
        turnAway(socket, kCloseTryAgainLater, QStringLiteral("Try again later"));
        return;
    }
    socket->setMaxAllowedIncomingMessageSize(quint64(maxIncomingMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxIncomingMessageBytes));

    const bool wasEmpty = m_clients.isEmpty();
    m_clients.append(socket);
    m_state.insert(socket, client);
    connect(socket, &QWebSocket::textMessageReceived, this,
            &TvWebSocketServer::onTextMessageReceived);
    connect(socket, &QWebSocket::disconnected, this, &TvWebSocketServer::onSocketDisconnected);
    connect(socket, &QWebSocket::bytesWritten, this, [this, socket](qint64 written) {
        auto state = m_state.find(socket);
        if (state == m_state.end())
            return;
        // Qt answers a client's ping with a pong of its own and says nothing else of the ping:
        // bytes written beyond what we handed over are such an answer, so the client spoke.
        if (written > state->unsent)
            state->lastHeardMs = m_clock.elapsed();
        state->unsent = std::max<qint64>(0, state->unsent - written);
    });
    watchActivity(socket);
    if (!m_idleCheck.isActive())
        m_idleCheck.start();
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
    auto state = m_state.find(socket);
    if (!socket || state == m_state.end())
        return;
    state->waiting.push_back(message);
    state->waitingBytes += message.size() * qint64(sizeof(QChar));
    if (state->waitingBytes > maxWaitingBytes) {
        qCWarning(lcCast) << "closing a cast client that sends faster than commands are handled";
        removeClient(socket);
        turnAway(socket, QWebSocketProtocol::CloseCodePolicyViolated,
                 QStringLiteral("Too many messages"));
        return;
    }
    if (!m_handling) {
        m_handling = true;
        QTimer::singleShot(0, this, &TvWebSocketServer::handleWaiting);
    }
}

void TvWebSocketServer::handleWaiting()
{
    m_handling = false;
    const QPointer<TvWebSocketServer> alive(this);
    QElapsedTimer turn;
    turn.start();
    bool more = true;
    // One message of each client at a time, until none waits or the turn is used up.
    while (more && turn.nsecsElapsed() < kTurnNs) {
        more = false;
        const QList<QWebSocket *> clients = m_clients;
        for (QWebSocket *socket : clients) {
            auto state = m_state.find(socket);
            if (state == m_state.end() || state->waiting.empty())
                continue;
            handle(socket, state->takeWaiting());
            if (!alive)
                return;
            state = m_state.find(socket);
            more = more || (state != m_state.end() && !state->waiting.empty());
        }
    }
    if (more && !m_handling) {
        m_handling = true;
        QTimer::singleShot(0, this, &TvWebSocketServer::handleWaiting);
    }
}

void TvWebSocketServer::handle(QWebSocket *socket, const QString &message)
{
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

int TvWebSocketServer::clientsFrom(const QHostAddress &host) const
{
    int count = 0;
    for (const Client &client : m_state)
        count += client.host == host ? 1 : 0;
    return count;
}

void TvWebSocketServer::watchActivity(QWebSocket *socket)
{
    // Every frame counts, the pieces of a fragmented message too; pings are seen by their
    // answer (the bytesWritten handler above).
    connect(socket, &QWebSocket::textFrameReceived, this,
            [this, socket](const QString &, bool last) { frameReceived(socket, last); });
    connect(socket, &QWebSocket::binaryFrameReceived, this,
            [this, socket](const QByteArray &, bool last) { frameReceived(socket, last); });
    connect(socket, &QWebSocket::pong, this, [this, socket] { heard(socket); });
}

void TvWebSocketServer::heard(QWebSocket *socket)
{
    auto state = m_state.find(socket);
    if (state != m_state.end())
        state->lastHeardMs = m_clock.elapsed();
}

void TvWebSocketServer::frameReceived(QWebSocket *socket, bool lastFrame)
{
    auto state = m_state.find(socket);
    if (state == m_state.end())
        return;
    state->lastHeardMs = m_clock.elapsed();
    if (lastFrame)
        state->unfinishedSinceMs = -1;
    else if (state->unfinishedSinceMs < 0)
        state->unfinishedSinceMs = m_clock.elapsed();
}

void TvWebSocketServer::checkIdle()
{
    const qint64 now = m_clock.elapsed();
    const QList<QWebSocket *> clients = m_clients;
    for (QWebSocket *socket : clients) {
        const auto state = m_state.constFind(socket);
        if (state == m_state.constEnd())
            continue;
        if (now - state->lastHeardMs >= m_limits.idleMs) {
            qCInfo(lcCast) << "closing a cast client that has sent nothing for"
                           << m_limits.idleMs / 1000.0 << "s";
            removeClient(socket);
            turnAway(socket, QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Idle"));
        } else if (state->unfinishedSinceMs >= 0 &&
                   now - state->unfinishedSinceMs >= m_limits.unfinishedMessageMs) {
            qCInfo(lcCast) << "closing a cast client whose message is not finished after"
                           << m_limits.unfinishedMessageMs / 1000.0 << "s";
            removeClient(socket);
            turnAway(socket, QWebSocketProtocol::CloseCodePolicyViolated,
                     QStringLiteral("Message not finished in time"));
        }
    }
    if (m_clients.isEmpty())
        m_idleCheck.stop();
}

void TvWebSocketServer::onSocketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    // What a phone sent before it left is still carried out (a phone may send a command and
    // close at once); only its replies have nobody to go to.
    const QPointer<TvWebSocketServer> alive(this);
    for (auto state = m_state.find(socket); state != m_state.end() && !state->waiting.empty();
         state = m_state.find(socket)) {
        handle(socket, state->takeWaiting());
        if (!alive)
            return;
    }
    removeClient(socket);
    socket->deleteLater();
}

void TvWebSocketServer::removeClient(QWebSocket *socket)
{
    m_state.remove(socket);
    if (m_clients.removeAll(socket) == 0)
        return;
    disconnect(socket, nullptr, this, nullptr);
    if (m_clients.isEmpty())
        emit connectionStateChanged(false);
}
