#pragma once

#include "account_config.h"

#include <QJsonObject>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class AuthorizationCodeFlow;
class DataProtection;
class LoopbackListener;
class QNetworkAccessManager;
class QNetworkReply;

// Signs the user in with Google in their own browser and turns that into a session with the
// maker's backend; keeps the session sealed for this user across runs, loads the profile and
// signs out. Everything it has to say goes out through its four signals.
class GoogleAuth : public QObject {
    Q_OBJECT

public:
    explicit GoogleAuth(QObject *parent = nullptr);
    // The same with other endpoints than the build's (tests point it at their fakes).
    explicit GoogleAuth(const AccountConfig &config, QObject *parent = nullptr);
    ~GoogleAuth() override;

    void login();
    bool isAuthenticated() const { return !accessToken.isEmpty(); }
    // Whether this build has a client identifier, without which there is no sign-in.
    bool signInConfigured() const { return !config.clientId.isEmpty(); }
    void loadProfile();
    void logout();

    // Seconds since the epoch; the profile's freshness is measured with it.
    void setClock(std::function<qint64()> clock) { this->clock = std::move(clock); }

signals:
    void loginSucceeded();
    void loginFailed(const QString &error);
    void profileLoaded(const QJsonObject &profile, bool stale);
    void loggedOut();

private:
    void openBrowser(const QUrl &url);
    void onGranted(const QString &idToken);
    void exchangeIdToken(const QString &idToken);
    void handleLoginReply(QNetworkReply *reply);

    // Session storage and profile (google_auth_session.cpp).
    void restoreSession();
    QString loadDeviceId();
    void saveSecureState();
    void handleProfileReply(QNetworkReply *reply);
    void failProfile(const QString &error);

    AuthorizationCodeFlow *oauthFlow = nullptr;
    LoopbackListener *replyHandler = nullptr;
    QNetworkAccessManager *network = nullptr;
    QString accessToken;
    QString deviceId;
    QJsonObject cachedProfile;
    qint64 profileSavedAt = 0;

    AccountConfig config;
    std::unique_ptr<DataProtection> protection;
    std::function<qint64()> clock;
};
