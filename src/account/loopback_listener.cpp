#include "loopback_listener.h"

#include "account_log.h"
#include "callback_page.h"
#include "callback_request.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr char kCallbackPath[] = "/callback";
constexpr int kMaxOpenConnections = 8;
constexpr int kConnectionDeadlineMs = 10000;

const char *reasonOf(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    default:
        return "Request Header Fields Too Large";
    }
}

} // namespace

LoopbackListener::LoopbackListener(QObject *parent)
    : QObject(parent), server(new QTcpServer(this)), lifetimeTimer(new QTimer(this)),
      successPage(callbackFailurePageHtml())
{
    lifetimeTimer->setSingleShot(true);
    connect(lifetimeTimer, &QTimer::timeout, this, [this] {
        qCInfo(lcAccount) << "No browser came back to the sign-in; the callback listener closes";
        close();
    });
    connect(server, &QTcpServer::newConnection, this, &LoopbackListener::acceptConnections);
}

LoopbackListener::~LoopbackListener() = default;

bool LoopbackListener::listen(const QString &state)
{
    close();
    if (state.isEmpty())
        return false;
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), 0)) {
        qCWarning(lcAccount) << "The sign-in callback listener could not listen:"
                             << server->errorString();
        return false;
    }
    expectedState = state;
    lifetimeTimer->start(lifetime);
    qCDebug(lcAccount) << "Sign-in callback listener on port" << server->serverPort();
    return true;
}

void LoopbackListener::close()
{
    lifetimeTimer->stop();
    expectedState.clear();
    if (server->isListening())
        server->close();
}

bool LoopbackListener::isListening() const
{
    return server->isListening();
}

quint16 LoopbackListener::port() const
{
    return server->isListening() ? server->serverPort() : 0;
}

QString LoopbackListener::redirectUri() const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(QLatin1String(kCallbackPath));
}

void LoopbackListener::acceptConnections()
{
    while (QTcpSocket *socket = server->nextPendingConnection()) {
        // The socket is this object's, not the server's, so an answer in flight outlives close().
        socket->setParent(this);
        // A flood of idle connections must not lock the browser out: the oldest one goes.
        connections.removeAll(nullptr);
        if (connections.size() >= kMaxOpenConnections) {
            QPointer<QTcpSocket> oldest = connections.takeFirst();
            if (oldest)
                oldest->abort();
        }
        connections.append(socket);
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readRequest(socket); });
        QTimer::singleShot(kConnectionDeadlineMs, socket, [socket] { socket->abort(); });
    }
}

void LoopbackListener::readRequest(QTcpSocket *socket)
{
    if (socket->property("tv_answered").toBool()) {
        socket->readAll();
        return;
    }
    QByteArray request = socket->property("tv_request").toByteArray();
    request += socket->read(kMaxCallbackRequestBytes + 1 - request.size());
    const CallbackRequest read =
        readCallbackRequest(request, isListening() ? expectedState : QString());
    if (read.status == 0) {
        socket->setProperty("tv_request", request);
        return;
    }
    socket->setProperty("tv_request", QByteArray());
    if (read.status != 200) {
        if (read.status == 400)
            qCInfo(lcAccount) << "A callback request without the sign-in's state was refused";
        answer(socket, read.status, callbackFailurePageHtml());
        return;
    }
    if (!read.error.isEmpty()) {
        answer(socket, 200, callbackFailurePageHtml());
        close();
        emit errorReceived(read.error, read.errorDescription);
        return;
    }
    answer(socket, 200, successPage);
    close();
    emit codeReceived(read.code);
}

void LoopbackListener::answer(QTcpSocket *socket, int status, const QByteArray &body)
{
    socket->setProperty("tv_answered", true);
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonOf(status) +
                       "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                       QByteArray::number(body.size()) +
                       "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" + body;
    socket->write(reply);
    socket->disconnectFromHost();
}
