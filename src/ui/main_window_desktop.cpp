// The control window's side of the desktop: the media controls (MPRIS, media keys) drive the
// same actions as the keys, and the screen saver is held off while a video plays.

#include "main_window.h"

#include "desktop_media_controls.h"
#include "mpv_video_window.h"
#include "playback_inhibit.h"
#include "playback_model.h"
#include "screen_saver_inhibitor.h"

#include <QTimer>

void MainWindow::setUpDesktop()
{
    if (!videoWindow || !playback)
        return;
    MediaCommands commands;
    commands.playPause = [this] {
        performKeyAction(PairKeyAction::TogglePause);
    };
    commands.play = [this] {
        performKeyAction(PairKeyAction::Play);
    };
    commands.pause = [this] {
        performKeyAction(PairKeyAction::Pause);
    };
    commands.stop = [this] {
        performKeyAction(PairKeyAction::Stop);
    };
    commands.next = [this] {
        performKeyAction(PairKeyAction::NextFile);
    };
    commands.previous = [this] {
        performKeyAction(PairKeyAction::PreviousFile);
    };
    commands.canGoNext = [this] {
        return playback && playback->playlist().hasNext();
    };
    commands.canGoPrevious = [this] {
        return playback && playback->playlist().hasPrevious();
    };
    // Another program of the user's own session asks, as another start of the player would.
    commands.openUri = [this](const QString &uri) {
        openOutsideMedia(uri, AddressSource::HandOff);
    };
    commands.raise = [this] {
        raiseBoth();
    };
    // Not from inside the bus call: closing ends the event loop.
    commands.quit = [this] {
        QTimer::singleShot(0, this, &MainWindow::closeBoth);
    };
    desktopControls = createDesktopMediaControls(playback, std::move(commands), this);
    screenSaverHold = new PlaybackInhibit(playback, createScreenSaverInhibitor(), this);
    connect(playback, &PlaybackModel::playlistChanged, desktopControls,
            &DesktopMediaControls::playlistChanged);
}

void MainWindow::raiseBoth()
{
    if (videoWindow) {
        if (videoWindow->windowStates().testFlag(Qt::WindowMinimized))
            videoWindow->setWindowStates(Qt::WindowNoState);
        videoWindow->show();
        videoWindow->raise();
    }
    if (isMinimized())
        showNormal();
    else if (!videoWindow || !videoWindow->windowStates().testFlag(Qt::WindowFullScreen))
        show();
    raise();
    activateWindow();
}
