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
const char *const kBytesSeenProperty = "ipcBytesSeen";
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
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Another start without anything to open: it only asks us to come forward.
            const bool bare =
                !socket->property(kBytesSeenProperty).toBool() && socket->bytesAvailable() == 0;
            socket->deleteLater();
            if (bare) {
                qCDebug(lcApp) << "another start without a text";
                emit handoffReceived(QString());
            }
        });
        // Bytes that arrived before readyRead was connected would otherwise wait for more data.
        if (socket->bytesAvailable() > 0)
            QMetaObject::invokeMethod(
                socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
    }
}

void InstanceServer::readLines(QLocalSocket *socket)
{
    QByteArray buffer = socket->property(kBufferProperty).toByteArray();
    const QByteArray received = socket->readAll();
    if (!received.isEmpty())
        socket->setProperty(kBytesSeenProperty, true);
    buffer.append(received);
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
