#include "loopback_listener.h"

#include "account_log.h"
#include "callback_page.h"

#include <QHash>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr char kCallbackPath[] = "/callback";
// A browser's redirect fits easily; anything larger is not one.
constexpr int kMaxRequestBytes = 16 * 1024;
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

// Form-style query decoding, done once: "+" is a space, then percent escapes. A name that
// appears twice makes the whole query unusable, so nobody can smuggle a second state or code.
bool parseQuery(const QByteArray &query, QHash<QString, QString> *out)
{
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const int equals = pair.indexOf('=');
        QByteArray name = equals < 0 ? pair : pair.left(equals);
        QByteArray value = equals < 0 ? QByteArray() : pair.mid(equals + 1);
        name.replace('+', ' ');
        value.replace('+', ' ');
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(name));
        if (out->contains(key))
            return false;
        out->insert(key, QString::fromUtf8(QByteArray::fromPercentEncoding(value)));
    }
    return true;
}

bool sameText(const QString &a, const QString &b)
{
    if (a.size() != b.size())
        return false;
    ushort difference = 0;
    for (int i = 0; i < a.size(); ++i)
        difference |= a.at(i).unicode() ^ b.at(i).unicode();
    return difference == 0;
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
    request += socket->read(kMaxRequestBytes + 1 - request.size());
    const int end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        if (request.size() > kMaxRequestBytes)
            answer(socket, 431, callbackFailurePageHtml());
        else
            socket->setProperty("tv_request", request);
        return;
    }
    socket->setProperty("tv_request", QByteArray());
    const QByteArray requestLine = request.left(request.indexOf("\r\n"));
    const QList<QByteArray> words = requestLine.split(' ');
    if (words.size() != 3 || !words.at(2).startsWith("HTTP/1.")) {
        answer(socket, 400, callbackFailurePageHtml());
        return;
    }
    handleTarget(socket, words.at(0), words.at(1));
}

void LoopbackListener::handleTarget(QTcpSocket *socket, const QByteArray &method,
                                    const QByteArray &target)
{
    const int questionMark = target.indexOf('?');
    const QByteArray path = questionMark < 0 ? target : target.left(questionMark);
    if (path != kCallbackPath || !isListening()) {
        answer(socket, 404, callbackFailurePageHtml());
        return;
    }
    if (method != "GET") {
        answer(socket, 405, callbackFailurePageHtml());
        return;
    }
    QHash<QString, QString> query;
    if (questionMark < 0 || !parseQuery(target.mid(questionMark + 1), &query) ||
        !sameText(query.value(QStringLiteral("state")), expectedState)) {
        qCInfo(lcAccount) << "A callback request without the sign-in's state was refused";
        answer(socket, 400, callbackFailurePageHtml());
        return;
    }
    const QString code = query.value(QStringLiteral("code"));
    const QString error = query.value(QStringLiteral("error"));
    if (!error.isEmpty()) {
        answer(socket, 200, callbackFailurePageHtml());
        close();
        emit errorReceived(error, query.value(QStringLiteral("error_description")));
        return;
    }
    if (code.isEmpty()) {
        answer(socket, 400, callbackFailurePageHtml());
        return;
    }
    answer(socket, 200, successPage);
    close();
    emit codeReceived(code);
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
