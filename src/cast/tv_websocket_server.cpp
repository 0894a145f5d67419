#include "tv_websocket_server.h"

#include "cast_log.h"
#include "cast_protocol.h"

#include <QHostAddress>
#include <QWebSocket>
#include <QWebSocketServer>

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
    connect(m_server, &QWebSocketServer::newConnection, this, &TvWebSocketServer::onNewConnection);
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

void TvWebSocketServer::broadcast(const QJsonObject &message)
{
    if (m_clients.isEmpty())
        return;
    const QString text = castMessageText(message);
    for (QWebSocket *socket : std::as_const(m_clients)) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            socket->sendTextMessage(text);
    }
}

void TvWebSocketServer::onNewConnection()
{
    if (!m_server)
        return;
    QWebSocket *socket = m_server->nextPendingConnection();
    if (!socket)
        return;
    socket->setMaxAllowedIncomingMessageSize(quint64(maxIncomingMessageBytes));
    socket->setMaxAllowedIncomingFrameSize(quint64(maxIncomingMessageBytes));

    const bool wasEmpty = m_clients.isEmpty();
    m_clients.append(socket);
    connect(socket, &QWebSocket::textMessageReceived, this,
            &TvWebSocketServer::onTextMessageReceived);
    connect(socket, &QWebSocket::disconnected, this, &TvWebSocketServer::onSocketDisconnected);
    // Binary messages are not part of the protocol: nothing listens to them.

    socket->sendTextMessage(castMessageText(castGreeting()));
    if (wasEmpty)
        emit connectionStateChanged(true);

    // A peer that left while the connection waited in the queue has already said disconnected,
    // before anyone listened; without this it would count as connected for ever.
    if (socket->state() != QAbstractSocket::ConnectedState)
        removeClient(socket);
}

void TvWebSocketServer::onTextMessageReceived(const QString &message)
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    const CastMessage parsed = parseCastMessage(message);
    if (!parsed.valid) {
        socket->sendTextMessage(castMessageText(castErrorReply(parsed.error)));
        return;
    }
    emit commandReceived(parsed.action, parsed.object);
}

void TvWebSocketServer::onSocketDisconnected()
{
    auto *socket = qobject_cast<QWebSocket *>(sender());
    if (!socket)
        return;
    removeClient(socket);
}

void TvWebSocketServer::removeClient(QWebSocket *socket)
{
    if (m_clients.removeAll(socket) == 0)
        return;
    disconnect(socket, nullptr, this, nullptr);
    socket->deleteLater();
    if (m_clients.isEmpty())
        emit connectionStateChanged(false);
}
