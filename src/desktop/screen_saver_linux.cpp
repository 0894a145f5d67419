#include "screen_saver_linux.h"

#include "desktop_log.h"
#include "session_bus_linux.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const char kScreenSaverService[] = "org.freedesktop.ScreenSaver";
const char kScreenSaverPath[] = "/org/freedesktop/ScreenSaver";
const char kPortalService[] = "org.freedesktop.portal.Desktop";
const char kPortalPath[] = "/org/freedesktop/portal/desktop";
// The portal's flag for "the session must not go idle" (the screen saver).
constexpr uint kPortalIdle = 8;
const char kReason[] = "Playing a video";

} // namespace

FreedesktopScreenSaver::FreedesktopScreenSaver() = default;

FreedesktopScreenSaver::~FreedesktopScreenSaver()
{
    m_wanted = false;
    if (!isInhibited())
        return;
    // At exit there is no event loop left for an answer: a short blocking call, so the desktop
    // hears it before the connection closes.
    QDBusConnection::sessionBus().call(releaseCall(), QDBus::Block, 1000);
}

FreedesktopScreenSaver::Service FreedesktopScreenSaver::chooseService()
{
    if (m_service != Service::Unknown)
        return m_service;
    QDBusConnectionInterface *names =
        sessionBusMissing().isEmpty() ? QDBusConnection::sessionBus().interface() : nullptr;
    if (!names) {
        qCInfo(lcDesktop) << "no session bus: the screen saver may blank the screen during "
                             "playback";
        m_service = Service::None;
    } else if (names->isServiceRegistered(QLatin1String(kScreenSaverService))) {
        m_service = Service::ScreenSaver;
    } else if (names->isServiceRegistered(QLatin1String(kPortalService))) {
        m_service = Service::Portal;
    } else {
        qCInfo(lcDesktop) << "neither org.freedesktop.ScreenSaver nor the desktop portal is on "
                             "the session bus: the screen saver may blank the screen during "
                             "playback";
        m_service = Service::None;
    }
    return m_service;
}

void FreedesktopScreenSaver::setInhibited(bool inhibited)
{
    m_wanted = inhibited;
    if (m_pending)
        return; // onReply settles it
    if (inhibited && !isInhibited())
        request();
    else if (!inhibited && isInhibited())
        release();
}

void FreedesktopScreenSaver::request()
{
    QDBusMessage call;
    switch (chooseService()) {
    case Service::ScreenSaver:
        call = QDBusMessage::createMethodCall(
            QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
            QLatin1String(kScreenSaverService), QStringLiteral("Inhibit"));
        call << QStringLiteral("Tandemvue") << QLatin1String(kReason);
        break;
    case Service::Portal: {
        call = QDBusMessage::createMethodCall(
            QLatin1String(kPortalService), QLatin1String(kPortalPath),
            QStringLiteral("org.freedesktop.portal.Inhibit"), QStringLiteral("Inhibit"));
        QVariantMap options;
        options.insert(QStringLiteral("reason"), QLatin1String(kReason));
        call << QString() << kPortalIdle << options;
        break;
    }
    case Service::Unknown:
    case Service::None:
        return;
    }
    m_pending = true;
    auto *watcher =
        new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, &FreedesktopScreenSaver::onReply);
}

void FreedesktopScreenSaver::onReply(QDBusPendingCallWatcher *call)
{
    call->deleteLater();
    m_pending = false;
    if (call->isError()) {
        qCInfo(lcDesktop).noquote()
            << "the screen saver could not be held off: " + call->error().message();
        // Not asked again for every play: a desktop that refused once will refuse again.
        m_service = Service::None;
        return;
    }
    if (m_service == Service::ScreenSaver) {
        const QDBusPendingReply<uint> reply = *call;
        m_cookie = reply.value();
    } else {
        const QDBusPendingReply<QDBusObjectPath> reply = *call;
        m_portalHandle = reply.value().path();
    }
    if (!m_wanted)
        release();
}

QDBusMessage FreedesktopScreenSaver::releaseCall() const
{
    if (m_cookie) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QLatin1String(kScreenSaverService), QLatin1String(kScreenSaverPath),
            QLatin1String(kScreenSaverService), QStringLiteral("UnInhibit"));
        call << *m_cookie;
        return call;
    }
    return QDBusMessage::createMethodCall(QLatin1String(kPortalService), m_portalHandle,
                                          QStringLiteral("org.freedesktop.portal.Request"),
                                          QStringLiteral("Close"));
}

void FreedesktopScreenSaver::release()
{
    if (!isInhibited())
        return;
    QDBusConnection::sessionBus().send(releaseCall());
    m_cookie.reset();
    m_portalHandle.clear();
}
