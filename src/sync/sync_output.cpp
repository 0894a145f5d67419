/*
 * Connects the video window to the vertical-blank monitor and the dongle transport, which share
 * one backend. Starting the monitor locates the window's screen, builds a source for it and hands
 * that source over; a move to another screen repeats this. Device notices take a separate path:
 * they are queued under a mutex by the backend's callback, drained through a queued signal and
 * passed to the transport. Teardown stops the monitor before closing the backend's links.
 */
#include "sync_output.h"

#include "dongle_backend.h"
#include "dongle_backend_factory.h"
#include "dongle_transport.h"
#include "sync_log.h"
#include "sync_packet.h"
#include "vblank_monitor.h"
#include "vblank_source_factory.h"

#include <QTimer>
#include <QWindow>

SyncOutput::Platform SyncOutput::defaultPlatform()
{
    Platform platform;
    platform.backend = createDongleBackend();
    platform.locateMonitor = [](QWindow *window) {
        return locateMonitor(window);
    };
    platform.createSource = [](const MonitorTarget &target) {
        return createVblankSource(target);
    };
    return platform;
}

SyncOutput::SyncOutput(QWindow *window, WindowHooks hooks, Platform platform)
    : QObject(window), m_window(window), m_hooks(std::move(hooks)),
      m_backend(std::move(platform.backend)), m_locateMonitor(std::move(platform.locateMonitor)),
      m_createSource(std::move(platform.createSource))
{
    // Created before the transport, whose enableSync hook dereferences it.
    m_monitor = std::make_unique<VblankMonitor>(m_backend.get());
    DongleTransport::Hooks transportHooks;
    // The window hooks are optional: without one the stereo mode reads as 0, and a request for
    // stereo output does nothing.
    transportHooks.stereoMode = [this] {
        return m_hooks.stereoMode ? m_hooks.stereoMode() : 0;
    };
    transportHooks.requestStereoOutput = [this] {
        if (m_hooks.requestStereoOutput)
            m_hooks.requestStereoOutput();
    };
    transportHooks.enableSync = [this] {
        m_monitor->setSyncEnabled(true);
    };
    m_transport = new DongleTransport(m_backend.get(), std::move(transportHooks), this);
    connect(m_transport, &DongleTransport::donglePluggedChanged, this,
            &SyncOutput::donglePluggedChanged);
    connect(this, &SyncOutput::noticesPending, this, &SyncOutput::drainNotices,
            Qt::QueuedConnection);
}

SyncOutput::~SyncOutput()
{
    // The monitor holds a pointer to the backend, so it is stopped before the links are closed.
    stopVblankMonitor();
    closeDongle();
}

void SyncOutput::startVblankMonitor()
{
    // Needs loaded media and a window that already has its platform handle; otherwise the call
    // does nothing and has to be repeated later.
    if (!m_hooks.mediaLoaded || !m_hooks.mediaLoaded() || !m_window || !m_window->handle())
        return;
    // The monitor refuses a second thread by itself; asking here first spares building a
    // source (and an X connection) for nothing.
    if (m_monitor->isRunning())
        return;
    const std::optional<MonitorTarget> target =
        m_locateMonitor ? m_locateMonitor(m_window) : std::nullopt;
    if (!target || !m_createSource)
        return;
    std::unique_ptr<VblankSource> source = m_createSource(*target);
    if (!source)
        return;
    // Remembered as the reference that checkMonitorAfterMove() compares against.
    m_monitorHandle = target->handle;
    m_monitor->start(std::move(source));
}

void SyncOutput::stopVblankMonitor()
{
    m_monitor->stop();
    // Zero makes the move check ignore the window until a monitor is started again.
    m_monitorHandle = 0;
}

void SyncOutput::checkMonitorAfterMove()
{
    if (!m_hooks.mediaLoaded || !m_hooks.mediaLoaded() || !m_window || !m_window->handle())
        return;
    const std::optional<MonitorTarget> target =
        m_locateMonitor ? m_locateMonitor(m_window) : std::nullopt;
    if (!target)
        return;
    // With 0 stored nothing is being followed, so a move starts nothing. The stop must come first,
    // because startVblankMonitor() returns early while the monitor is running.
    if (m_monitorHandle != 0 && m_monitorHandle != target->handle) {
        qCInfo(lcSync) << "video window moved to another monitor; following its vertical blank";
        stopVblankMonitor();
        startVblankMonitor();
    }
}

void SyncOutput::queueMonitorCheck()
{
    // Runs the check from the event loop after the current handler returns; Qt drops the call if
    // this object is destroyed first.
    QTimer::singleShot(0, this, [this] { checkMonitorAfterMove(); });
}

bool SyncOutput::monitorRunning() const
{
    return m_monitor->isRunning();
}

void SyncOutput::setSyncEnabled(bool enabled)
{
    m_monitor->setSyncEnabled(enabled);
}

bool SyncOutput::syncEnabled() const
{
    return m_monitor->syncEnabled();
}

void SyncOutput::setBaseAdvance(int value)
{
    // Clamped before storing, so the monitor receives only values that clampBaseAdvance() lets
    // through.
    m_monitor->storeBaseAdvance(clampBaseAdvance(value));
}

int SyncOutput::baseAdvance() const
{
    return m_monitor->baseAdvance();
}

int SyncOutput::refreshRate() const
{
    return m_monitor->refreshRate();
}

bool SyncOutput::transportModeChosen() const
{
    return m_transport->transportModeChosen();
}

void SyncOutput::setTransportMode(const QString &text)
{
    m_transport->setTransportMode(text);
}

QString SyncOutput::transportMode() const
{
    return m_transport->transportMode();
}

void SyncOutput::initializeDongle()
{
    m_transport->ensureTransportMode();
    // Registers once; a registration that returned false is tried again on the next call.
    if (m_backend && !m_notificationsRegistered) {
        // Platform threads hand notices over here: the notice goes through the queue under its
        // lock, and only an empty signal crosses to the GUI thread (through a connection made
        // there), so nothing else is shared between the threads. No guard for this object: the
        // backend stops calling before it goes away (closeDongle in the destructor).
        m_notificationsRegistered =
            m_backend->registerNotifications([this](const DeviceNotice &notice) {
                {
                    const std::lock_guard<std::mutex> lock(m_noticeMutex);
                    m_pendingNotices.push_back(notice);
                }
                emit noticesPending();
            });
    }
    // Queued after the registration attempt, so a device that arrives between the two can still be
    // announced by a notice.
    QTimer::singleShot(0, this, [this] { scanForDongle(); });
}

void SyncOutput::drainNotices()
{
    std::vector<DeviceNotice> notices;
    {
        const std::lock_guard<std::mutex> lock(m_noticeMutex);
        // The swap keeps the lock short and lets handlers run without it. One drain may take the
        // notices of several signals; the later drains then find an empty list.
        notices.swap(m_pendingNotices);
    }
    for (const DeviceNotice &notice : notices)
        deliverNotice(notice);
}

void SyncOutput::deliverNotice(const DeviceNotice &notice)
{
    // An arrival with settleMs 200 reaches the transport 200 ms later, with the delay cleared in
    // the copy. Other kinds go through at once, so a later notice can overtake a waiting arrival.
    if (notice.settleMs > 0 && notice.kind == DeviceNotice::Kind::Arrival) {
        DeviceNotice settled = notice;
        settled.settleMs = 0;
        QTimer::singleShot(notice.settleMs, this,
                           [this, settled] { m_transport->handleNotice(settled); });
        return;
    }
    m_transport->handleNotice(notice);
}

void SyncOutput::scanForDongle()
{
    m_transport->scanForDongle();
}

void SyncOutput::closeDongle()
{
    if (!m_backend)
        return;
    // Notices are stopped before the links close, and clearing the flag lets initializeDongle()
    // register again.
    if (m_notificationsRegistered) {
        m_backend->unregisterNotifications();
        m_notificationsRegistered = false;
    }
    m_backend->closePacketLink();
    m_backend->closeHid();
}
