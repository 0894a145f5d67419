// A second run of the player's account code in an environment the test chooses (another
// keyring, no keyring, every debug line on). It prints what it saw as "EVENT <json>" lines and
// a final "STATUS <json>" line.
#include "fake_google.h"
#include "google_auth.h"

#include <QGuiApplication>
#include <QSettings>

#include <QDateTime>

#include <cstdio>
#include <cstdlib>

namespace {

void print(const char *kind, const QJsonObject &object)
{
    std::printf("%s %s\n", kind, QJsonDocument(object).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    const QByteArray configHome = qgetenv("TV_ACCOUNT_CONFIG_HOME");
    if (!configHome.isEmpty())
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromLocal8Bit(configHome));
    QGuiApplication app(argc, argv);
    const QString command = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    AccountConfig config;
    config.clientId = QLatin1String(FakeGoogle::kClientId);
    config.webOrigin = qEnvironmentVariable("TV_FAKE_ORIGIN");
    config.authorizationUrl = QUrl(config.webOrigin + QStringLiteral("/o/oauth2/v2/auth"));
    config.organisationLine = QStringLiteral("Veltrane Tech");
    CurlBrowser browser;
    GoogleAuth auth(config);
    bool done = false;
    QObject::connect(&auth, &GoogleAuth::loginSucceeded, &app, [] {
        print("EVENT", {{"signal", "loginSucceeded"}});
    });
    QObject::connect(&auth, &GoogleAuth::loginFailed, &app, [&done](const QString &error) {
        print("EVENT", {{"signal", "loginFailed"}, {"error", error}});
        done = true;
    });
    QObject::connect(
        &auth, &GoogleAuth::profileLoaded, &app, [&done](const QJsonObject &profile, bool stale) {
            print("EVENT", {{"signal", "profileLoaded"}, {"profile", profile}, {"stale", stale}});
            done = true;
        });
    QObject::connect(&auth, &GoogleAuth::loggedOut, &app, [] {
        print("EVENT", {{"signal", "loggedOut"}});
    });
    // "vanish": sign in, let the keyring go away, then a later profile must be saved again.
    int profilesWanted = command == QLatin1String("vanish") ? 2 : 1;
    qint64 clockShift = 0;
    auth.setClock([&clockShift] { return QDateTime::currentSecsSinceEpoch() + clockShift; });
    QObject::connect(&auth, &GoogleAuth::profileLoaded, &app, [&] {
        if (--profilesWanted <= 0)
            return;
        done = false;
        const int rc = std::system(qgetenv("TV_VANISH_COMMAND").constData());
        print("EVENT", {{"vanish_command", rc}});
        clockShift = 120;
        QTimer::singleShot(0, &auth, [&auth] { auth.loadProfile(); });
    });
    if (command == QLatin1String("login") || command == QLatin1String("vanish"))
        auth.login();
    else if (command == QLatin1String("profile"))
        auth.loadProfile();
    else
        done = true;
    QTimer deadline;
    deadline.start(30000);
    while (!done && deadline.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                    QStringLiteral("Tandemvue"));
    print("STATUS", {{"authenticated", auth.isAuthenticated()},
                     {"secure_state", store.contains(QStringLiteral("auth/secure_state"))},
                     {"legacy", store.contains(QStringLiteral("auth/access_token"))},
                     {"device_id", store.value(QStringLiteral("auth/device_id")).toString()},
                     {"timed_out", !done}});
    return 0;
}
