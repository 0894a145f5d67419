#include "vblank_source_factory.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWindow>

#if defined(Q_OS_WIN)
#include "vblank_win.h"
#else
#include "drm_vblank_source.h"
#include "fallback_vblank_source.h"
#include "paced_vblank_source.h"
#ifdef TANDEMVUE_HAVE_XCB_PRESENT
#include "present_vblank_source.h"
#endif
#endif

#include <vector>

std::optional<MonitorTarget> locateMonitor(QWindow *window)
{
    if (!window || !window->handle())
        return std::nullopt;
    MonitorTarget target;
    target.nativeWindow = static_cast<std::uintptr_t>(window->winId());
#if defined(Q_OS_WIN)
    if (!findMonitorForWindow(reinterpret_cast<void *>(target.nativeWindow), &target.handle,
                              &target.deviceName))
        return std::nullopt;
#else
    QScreen *screen = window->screen();
    if (!screen)
        return std::nullopt;
    target.handle = static_cast<std::uint64_t>(reinterpret_cast<quintptr>(screen));
    target.screenName = screen->name().toStdString();
    target.refreshHint = screen->refreshRate();
    target.onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
#endif
    return target;
}

std::unique_ptr<VblankSource> createVblankSource(const MonitorTarget &target)
{
#if defined(Q_OS_WIN)
    return std::make_unique<WinVblankSource>(target.deviceName);
#else
    std::vector<std::unique_ptr<VblankSource>> candidates;
#ifdef TANDEMVUE_HAVE_XCB_PRESENT
    if (target.onX11)
        candidates.push_back(
            std::make_unique<PresentVblankSource>(static_cast<std::uint32_t>(target.nativeWindow)));
#endif
    // Under X the server is the DRM master, but vblank waits are open to every client.
    candidates.push_back(std::make_unique<DrmVblankSource>(target.screenName));
    candidates.push_back(std::make_unique<PacedVblankSource>(target.refreshHint));
    return std::make_unique<FallbackVblankSource>(std::move(candidates));
#endif
}
