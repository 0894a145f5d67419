#pragma once

#include "device_notice.h"
#include "dongle_backend.h"
#include "monitor_target.h"
#include "vblank_source.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class DongleTransport;
class QWindow;
class VblankMonitor;

// The 3D sync output of one video window: the vertical-blank monitor that sends a sync packet
// after every blank, and the dongle link those packets travel on. The window owns one and calls
// it from its playback events, its move events, its GL set-up and its destructor. Everything here
// is for the GUI thread; only the monitor thread runs elsewhere, and it touches nothing but atomics
// and the backend's transport lock.
class SyncOutput : public QObject {
    Q_OBJECT

public:
    // What the sync output needs to know about, and do to, the window.
    struct WindowHooks {
        std::function<bool()> mediaLoaded;
        std::function<int()> stereoMode;
        // Asks for a shutter mode when the dongle's link opens while the mode is off; the sync
        // flag is set here.
        std::function<void()> requestStereoOutput;
    };

    // The platform pieces; the defaults are the real ones, tests put fakes in.
    struct Platform {
        std::unique_ptr<DongleBackend> backend;
        std::function<std::optional<MonitorTarget>(QWindow *)> locateMonitor;
        std::function<std::unique_ptr<VblankSource>(const MonitorTarget &)> createSource;
    };
    static Platform defaultPlatform();

    SyncOutput(QWindow *window, WindowHooks hooks, Platform platform = defaultPlatform());
    ~SyncOutput() override;

    // Vertical-blank monitor
    void startVblankMonitor();
    void stopVblankMonitor();
    void checkMonitorAfterMove();
    // Queues checkMonitorAfterMove on the event loop, as a move event handler should.
    void queueMonitorCheck();
    bool monitorRunning() const;
    // The monitor whose blanks the thread follows, 0 when it was stopped (a thread that failed by
    // itself keeps its handle until the next stop).
    std::uint64_t monitorHandle() const { return m_monitorHandle; }

    void setSyncEnabled(bool enabled);
    bool syncEnabled() const;
    void setBaseAdvance(int value);
    int baseAdvance() const;
    int refreshRate() const;

    // Dongle transport
    void setTransportMode(const QString &text);
    QString transportMode() const;
    bool transportModeChosen() const;
    // End of the window's GL set-up: default transport mode, device notices, and the first
    // scan queued with zero delay.
    void initializeDongle();
    void scanForDongle();
    // Closes both links and drops the notice registration (window destructor).
    void closeDongle();

    VblankMonitor *monitor() const { return m_monitor.get(); }
    DongleTransport *transport() const { return m_transport; }
    DongleBackend *backend() const { return m_backend.get(); }

signals:
    void donglePluggedChanged(bool plugged);
    // Internal: a platform thread queued device notices (delivered on the GUI thread).
    void noticesPending();

private:
    void drainNotices();
    void deliverNotice(const DeviceNotice &notice);

    QPointer<QWindow> m_window;
    WindowHooks m_hooks;
    std::unique_ptr<DongleBackend> m_backend;
    std::function<std::optional<MonitorTarget>(QWindow *)> m_locateMonitor;
    std::function<std::unique_ptr<VblankSource>(const MonitorTarget &)> m_createSource;
    std::unique_ptr<VblankMonitor> m_monitor;
    std::uint64_t m_monitorHandle = 0;
    DongleTransport *m_transport = nullptr;
    bool m_notificationsRegistered = false;
    // Notices from the backend's thread wait here; the lock is the only thing that thread and
    // the GUI thread share.
    std::mutex m_noticeMutex;
    std::vector<DeviceNotice> m_pendingNotices;
};
