// Picks the desktop integration of the platform the program is built for.

#include "desktop_media_controls.h"

#include "desktop_log.h"
#include "screen_saver_inhibitor.h"

#ifdef Q_OS_WIN
#include "execution_state_win.h"
#include "media_keys_win.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>

#include <windows.h>
#else
#include "mpris_service_linux.h"
#include "screen_saver_linux.h"
#endif

#ifdef Q_OS_WIN
namespace {

// The media keys as hot keys of the GUI thread: their WM_HOTKEY messages come through Qt's
// native event filter.
class WindowsMediaKeyControls : public DesktopMediaControls, public QAbstractNativeEventFilter {
public:
    WindowsMediaKeyControls(MediaCommands commands, QObject *parent)
        : DesktopMediaControls(parent), m_commands(std::move(commands))
    {
        if (m_keys.registerKeys() == 0)
            qCInfo(lcDesktop) << "media keys off: other programs hold them";
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~WindowsMediaKeyControls() override
    {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray &, void *message, qintptr *) override
    {
        const auto *msg = static_cast<const MSG *>(message);
        auto run = [](const std::function<void()> &hook) {
            if (hook)
                hook();
            return true;
        };
        switch (WindowsMediaKeys::commandFor(msg->message, msg->wParam)) {
        case WindowsMediaKeys::Command::PlayPause:
            return run(m_commands.playPause);
        case WindowsMediaKeys::Command::Stop:
            return run(m_commands.stop);
        case WindowsMediaKeys::Command::Next:
            return run(m_commands.next);
        case WindowsMediaKeys::Command::Previous:
            return run(m_commands.previous);
        case WindowsMediaKeys::Command::None:
            break;
        }
        return false;
    }

private:
    MediaCommands m_commands;
    WindowsMediaKeys m_keys;
};

} // namespace
#endif

DesktopMediaControls *createDesktopMediaControls(PlaybackModel *playback, MediaCommands commands,
                                                 QObject *parent)
{
#ifdef Q_OS_WIN
    Q_UNUSED(playback);
    return new WindowsMediaKeyControls(std::move(commands), parent);
#else
    return new MprisService(playback, std::move(commands), parent);
#endif
}

std::unique_ptr<ScreenSaverInhibitor> createScreenSaverInhibitor()
{
#ifdef Q_OS_WIN
    return std::make_unique<ExecutionStateInhibitor>();
#else
    return std::make_unique<FreedesktopScreenSaver>();
#endif
}
