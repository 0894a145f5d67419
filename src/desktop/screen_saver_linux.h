#pragma once

#include "screen_saver_inhibitor.h"

#include <QObject>
#include <QString>

#include <optional>

class QDBusMessage;
class QDBusPendingCallWatcher;

// Screen-saver inhibition on the session bus: org.freedesktop.ScreenSaver's Inhibit and
// UnInhibit where that service exists, else the desktop portal's Inhibit (idle) with its
// request closed to give it back. Calls are asynchronous; a release asked for while the
// request is still on its way is made as soon as the answer comes. The desktop drops our
// inhibitions by itself when our connection goes (a killed player holds nothing).
class FreedesktopScreenSaver : public QObject, public ScreenSaverInhibitor {
    Q_OBJECT

public:
    FreedesktopScreenSaver();
    ~FreedesktopScreenSaver() override;

    void setInhibited(bool inhibited) override;
    bool isInhibited() const override { return m_cookie.has_value() || !m_portalHandle.isEmpty(); }

private:
    enum class Service { Unknown, ScreenSaver, Portal, None };
    Service chooseService();
    void request();
    void release();
    // UnInhibit with the cookie, or Close on the portal's request; only while inhibited.
    QDBusMessage releaseCall() const;
    void onReply(QDBusPendingCallWatcher *call);

    Service m_service = Service::Unknown;
    bool m_wanted = false;
    bool m_pending = false;
    std::optional<uint> m_cookie;
    QString m_portalHandle;
};
