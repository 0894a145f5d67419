// The control window's side of the desktop: the media controls (MPRIS, media keys) perform the
// same actions as the keys, and the screen saver is held off while a video plays.

#include "main_window.h"

#include "desktop_media_controls.h"
#include "mpv_video_window.h"
#include "pair_window_actions.h"
#include "playback_inhibit.h"
#include "playback_model.h"
#include "player_commands.h"
#include "screen_saver_inhibitor.h"

#include <QTimer>

void MainWindow::setUpDesktop()
{
    if (!videoWindow || !playback)
        return;
    MediaCommands media;
    auto action = [this](PlayerAction action) {
        return [this, action] {
            commands->perform(action, CommandSource::Desktop);
        };
    };
    media.playPause = action(PlayerAction::TogglePause);
    media.play = action(PlayerAction::Play);
    media.pause = action(PlayerAction::Pause);
    media.stop = action(PlayerAction::Stop);
    media.next = action(PlayerAction::NextFile);
    media.previous = action(PlayerAction::PreviousFile);
    media.seekTo = [this](double seconds) {
        commands->perform(PlayerAction::SeekTo, CommandSource::Desktop, seconds);
    };
    media.setVolume = [this](int level) {
        commands->perform(PlayerAction::SetVolume, CommandSource::Desktop, level);
    };
    media.canGoNext = [this] {
        return commands->canStep(+1);
    };
    media.canGoPrevious = [this] {
        return commands->canStep(-1);
    };
    // Another program of the user's own session asks, as another start of the player would.
    media.openUri = [this](const QString &uri) {
        openOutsideMedia(uri, AddressSource::HandOff);
    };
    media.raise = [this] {
        windowActions->raiseBoth();
    };
    // Not from inside the bus call: closing ends the event loop.
    media.quit = [this] {
        QTimer::singleShot(0, windowActions, &PairWindowActions::closeBoth);
    };
    desktopControls = createDesktopMediaControls(playback, std::move(media), this);
    screenSaverHold = new PlaybackInhibit(playback, createScreenSaverInhibitor(), this);
    connect(playback, &PlaybackModel::playlistChanged, desktopControls,
            &DesktopMediaControls::playlistChanged);
}
