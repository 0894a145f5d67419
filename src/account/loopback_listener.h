#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>

class QTcpServer;
class QTcpSocket;
class QTimer;

// The browser's way back into the player: an HTTP listener on 127.0.0.1 with a port chosen by
// the system. It answers only GET on the callback path carrying the state of the sign-in in
// progress; everything else gets a plain failure page and changes nothing. One matching answer
// (a code or an OAuth error) closes it, as does a sign-in nobody finishes.
class LoopbackListener : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::minutes kDefaultLifetime{5};

    explicit LoopbackListener(QObject *parent = nullptr);
    ~LoopbackListener() override;

    void setSuccessPage(const QByteArray &page) { successPage = page; }
    void setLifetime(std::chrono::milliseconds lifetime) { this->lifetime = lifetime; }

    // Starts listening for the redirect that carries expectedState; false when no port opens.
    bool listen(const QString &expectedState);
    void close();
    bool isListening() const;
    quint16 port() const;
    // "http://127.0.0.1:<port>/callback" while listening.
    QString redirectUri() const;

signals:
    // The code exactly as the authorization server sent it, percent-decoded once.
    void codeReceived(const QString &code);
    void errorReceived(const QString &error, const QString &description);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    static void answer(QTcpSocket *socket, int status, const QByteArray &body);

    QTcpServer *server = nullptr;
    QTimer *lifetimeTimer = nullptr;
    QString expectedState;
    QByteArray successPage;
    std::chrono::milliseconds lifetime = kDefaultLifetime;
    QList<QPointer<QTcpSocket>> connections;
};
