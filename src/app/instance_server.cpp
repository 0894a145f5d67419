#include "instance_server.h"

#include "handoff_message.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QVariant>

Q_LOGGING_CATEGORY(lcApp, "tandemvue.app", QtInfoMsg)

namespace {
const char *const kBufferProperty = "ipcBuffer";
// A hand-off line is a path or an address; a peer that sends this much without a line feed is
// not a player and is cut off before it fills our memory.
constexpr qsizetype kMaxPendingBytes = 1 << 20;
} // namespace

InstanceServer::InstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::acceptConnections);
}

bool InstanceServer::listen(const QString &name)
{
    if (m_server->listen(name))
        return true;
    QLocalServer::removeServer(name);
    if (m_server->listen(name))
        return true;
    qCWarning(lcApp) << "cannot listen for other instances:" << m_server->errorString();
    return false;
}

void InstanceServer::acceptConnections()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readLines(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would otherwise wait for more data.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
    }
}

void InstanceServer::readLines(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    buffer.append(socket->readAll());
    const QStringList texts = takeHandoffTexts(buffer);
    if (buffer.size() > kMaxPendingBytes) {
        qCWarning(lcApp) << "dropping an instance connection that sends no line feed";
        buffer.clear();
        socket->abort();
    }
    socket->setProperty(kBufferProperty, buffer);
    QPointer<QObject> alive(this);
    for (const QString &text : texts) {
        qCDebug(lcApp) << "hand-off line received, text length" << text.size();
        emit handoffReceived(text);
        if (!alive)
            return;
    }
}
