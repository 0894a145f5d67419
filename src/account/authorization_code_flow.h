#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QUrl>

class LoopbackListener;
class QNetworkAccessManager;
class QNetworkReply;

// The OAuth 2.0 authorization-code grant with proof key (S256) and an OpenID nonce, for an
// installed application: the browser is sent to the authorization URL, comes back to a loopback
// listener with a code, and the code is traded at the token URL. Every sign-in gets a fresh
// state, nonce and verifier; a code is used once.
class AuthorizationCodeFlow : public QObject {
    Q_OBJECT

public:
    // Numbers of requestFailed, kept stable because users quote them.
    enum RequestError {
        NetworkError = 1, // no answer, or an HTTP error without an OAuth error in it
        ServerError = 2,  // an answer that is not a token response
    };

    AuthorizationCodeFlow(QNetworkAccessManager *network, QObject *parent = nullptr);
    ~AuthorizationCodeFlow() override;

    void setClientIdentifier(const QString &id) { clientId = id; }
    void setAuthorizationUrl(const QUrl &url) { authorizationUrl = url; }
    void setTokenUrl(const QUrl &url) { tokenUrl = url; }
    void setScopes(const QStringList &scopes) { this->scopes = scopes; }
    LoopbackListener *replyHandler() const { return listener; }

    // Draws a new state, nonce and verifier and opens the listener; false when it cannot listen.
    bool startListening();
    // Builds the authorization request for the listener opened by startListening.
    void grant();
    // Forgets the sign-in in progress: the listener closes and a token reply is dropped.
    void cancel();
    // The nonce the ID token of this sign-in must carry.
    QString nonce() const { return currentNonce; }

signals:
    void authorizeWithBrowser(const QUrl &url);
    void granted(const QString &idToken);
    void serverReportedErrorOccurred(const QString &error, const QString &description,
                                     const QUrl &uri);
    void requestFailed(int error);

private:
    void requestTokens(const QString &code);
    void handleTokenReply(QNetworkReply *reply);

    QNetworkAccessManager *network;
    LoopbackListener *listener;
    QString clientId;
    QUrl authorizationUrl;
    QUrl tokenUrl;
    QStringList scopes;
    QString state;
    QString currentNonce;
    QByteArray verifier;
    QString redirectUri;
    QPointer<QNetworkReply> tokenReply;
};
