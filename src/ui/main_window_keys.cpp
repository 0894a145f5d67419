// The control window's event filter over the window pair, the keys of both windows turned into
// actions, the hooks through which the commands reach the windows, and the 500 ms tick.

#include "main_window.h"

#include "base_advance_control.h"
#include "cast_controller.h"
#include "clickable_progress_slider.h"
#include "command_texts.h"
#include "display_check_panel.h"
#include "file_stereo.h"
#include "full_screen_controls.h"
#include "media_opener.h"
#include "mpv_video_window.h"
#include "pair_follower.h"
#include "pair_window_actions.h"
#include "playback_model.h"
#include "playback_settings.h"
#include "player_commands.h"
#include "player_preferences.h"
#include "player_settings.h"
#include "player_volume.h"
#include "progress_display.h"
#include "screenshot_saver.h"
#include "seek_step.h"
#include "status_line.h"
#include "stereo_controller.h"
#include "time_text.h"
#include "window_pairing.h"

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

// ---- Event filter ---------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.dragBtn && pairFollower && event->type() == QEvent::MouseButtonPress)
        pairFollower->useDockedRelation();
    if (watched == ui.dragBtn && pairing->handleDragHandleEvent(ui.dragBtn, event))
        return true;
    const bool pairWindow = watched == this || (videoWatched && watched == videoWatched.data());
    // Over a maximised picture the controls come and go with the pointer, not with activation.
    const bool overPicture = fullScreenControls && fullScreenControls->isOverPicture();
    if (pairWindow && event->type() == QEvent::WindowActivate && !overPicture)
        pairing->raisePartner(watched == this);
    if (pairWindow && event->type() == QEvent::Wheel) {
        const QPoint turn = static_cast<QWheelEvent *>(event)->angleDelta();
        volume->wheel(turn.y() != 0 ? turn.y() : turn.x());
        return true;
    }
    const bool watchedForKeys = pairWindow || watched == ui.statusLabel || watched == ui.dragBtn;
    if (watchedForKeys && event->type() == QEvent::KeyPress &&
        handlePairKey(watched, static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window pairing, keys and progress --------------------------------------------------------

void MainWindow::connectWindowPair()
{
    if (!videoWindow)
        return;
    connect(videoWindow, &MpvVideoWindow::doubleClicked, this,
            [this] { commands->perform(PlayerAction::ToggleFullScreen, CommandSource::Picture); });
    connect(videoWindow, &QWindow::visibleChanged, this,
            [this, window = QPointer<QWindow>(videoWindow.data())](bool visible) {
                // A video window being destroyed hides too; by then it is only a QWindow, so
                // it is asked through its own (virtual) meta-object, never downcast, and its
                // hiding does not close this window.
                if (!visible && window &&
                    window->metaObject()->inherits(&MpvVideoWindow::staticMetaObject))
                    close();
            });
}

bool MainWindow::handlePairKey(QObject *watched, QKeyEvent *event)
{
    // Typing into the URL field keeps every key, Space and arrows included; a key over the
    // picture is never typing.
    const bool overPicture = videoWatched && watched == videoWatched.data();
    const bool lineEditFocused =
        !overPicture && qobject_cast<QLineEdit *>(QApplication::focusWidget());
    const bool fullScreen = windowActions && windowActions->videoFullScreen();
    const PlayerAction action =
        filteredKeyAction(keyWithModifiers(event->key(), int(event->modifiers())), lineEditFocused,
                          videoWindow, fullScreen);
    if (action == PlayerAction::None)
        return false;
    commands->perform(action, CommandSource::Key);
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const bool fullScreen = windowActions && windowActions->videoFullScreen();
    const PlayerAction action = controlKeyAction(
        keyWithModifiers(event->key(), int(event->modifiers())), videoWindow, fullScreen);
    if (action == PlayerAction::None && event->key() == Qt::Key_Escape && ui.urlEdit->hasFocus()) {
        // Escape leaves the URL field, so the keys act on playback again.
        setFocus(Qt::ShortcutFocusReason);
        event->accept();
        return;
    }
    if (action == PlayerAction::None) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    commands->perform(action, CommandSource::Key);
    event->accept();
}

void MainWindow::setUpCommands()
{
    stereo = new StereoController(this);
    commands = new PlayerCommands(playback, stereo, this);
    preferences = new PlayerPreferences(playback, commands, stereo, this);
    PlayerPreferences::applyStored(playback);
    connect(commands, &PlayerCommands::announced, this, [this](const QString &text) {
        if (videoWindow)
            videoWindow->showMessage(text);
    });
    PlayerCommands::Hooks hooks;
    // Not from inside the key event or the bus call: the dialogs run their own event loops.
    hooks.showAbout = [this] {
        QTimer::singleShot(0, this, &MainWindow::showAboutDialog);
    };
    hooks.showShortcuts = [this] {
        QTimer::singleShot(0, this, &MainWindow::showShortcutsDialog);
    };
    hooks.showSettings = [this] {
        QTimer::singleShot(0, this, &MainWindow::showSettingsDialog);
    };
    hooks.setBaseAdvance = [this](int advance) {
        baseAdvance->apply(advance);
    };
    // As the window's own close: the places and the settings are written on the way out.
    hooks.quit = [this] {
        QTimer::singleShot(0, windowActions, &PairWindowActions::closeBoth);
    };
    if (videoWindow) {
        hooks.toggleFullScreen = [this] {
            windowActions->toggleFullScreen();
        };
        hooks.leaveFullScreen = [this] {
            windowActions->leaveFullScreen();
        };
        hooks.showControls = [this] {
            windowActions->showControls();
        };
        hooks.toggleStatistics = [this] {
            if (videoWindow)
                videoWindow->toggleStatistics();
        };
        hooks.openFile = [this](const QString &path) {
            openMedia(path);
        };
        hooks.screenshot = [this] {
            takeScreenshot();
        };
        // Not from inside the menu: the dialog runs its own event loop.
        hooks.chooseSubtitleFile = [this] {
            QTimer::singleShot(0, opener, &MediaOpener::chooseSubtitleFile);
        };
        hooks.showDisplayCheck = [this] {
            if (videoWindow)
                DisplayCheckPanel::open(videoWindow, this);
        };
    }
    commands->setHooks(std::move(hooks));
}

void MainWindow::refreshTick()
{
    progress->refresh();
    if (cast)
        cast->tick();
}

void MainWindow::takeScreenshot()
{
    if (!videoWindow || !playback)
        return;
    auto *saver = new ScreenshotSaver(this);
    connect(saver, &ScreenshotSaver::saved, this,
            [this, saver](const QString &path, const QString &instead) {
                commands->announce(instead.isEmpty() ? screenshotText(QFileInfo(path).fileName())
                                                     : instead);
                saver->deleteLater();
            });
    connect(saver, &ScreenshotSaver::failed, this, [this, saver](const QString &sentence) {
        commands->announce(sentence);
        saver->deleteLater();
    });
    // What the window shows: the 3D output, the subtitles in each eye, as presented.
    saver->save(videoWindow->grabFramebuffer(), PlaybackSettings::screenshotFolder(),
                playback->displayName());
}
