#pragma once

#include "action_table.h"
#include "command_source.h"
#include "control_panel.h"
#include "media_address.h"
#include "media_start.h"
#include "playback_menu.h"
#include "player_status.h"
#include "stereo_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

#include <memory>

class AboutDialog;
class BaseAdvanceControl;
class ShortcutsDialog;
class SettingsDialog;
class PlayerPreferences;
class ControlInputGuard;
class CastController;
class DesktopMediaControls;
class PlaybackInhibit;
class FileStereo;
class FullScreenControls;
class MediaOpener;
class PairFollower;
class PairWindowActions;
class OpeningStatus;
class ProgressDisplay;
class MpvVideoWindow;
class PlaybackModel;
class OnlineStreams;
class PlaybackMenu;
class PlaylistController;
class PlayerCommands;
class PlayerVolume;
class QTimer;
class WindowPairing;

// The control window: a frameless, translucent panel under the video window with the status
// line, the path/URL field, the quality and 3D-mode selectors, the base advance, the transport
// row and the window buttons. It owns neither the video window nor the playback model it presents
// (the partner's model); without them the widgets exist and every playback action is skipped.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MpvVideoWindow *partner, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The one entry for opening a path or URL: cleans and remembers the text, and loads it into
    // the video window on the next event-loop turn when it is loadable (the media opener).
    void openMedia(const QString &input);
    // Opens an address that did not come from the user's own hands (a link, the phone, another
    // start) when the outside-address rule lets it through. A refused address loads and stores
    // nothing; the status line shows the refusal, which is also returned (empty when opened).
    QString openOutsideMedia(const QString &address, AddressSource source,
                             const MediaStart &start = {});
    // A local file the partner's model began to open before this window existed (the start-up
    // file, opened as soon as the video window could show it): the field, the remembered folder,
    // the file's 3D detection and the status line follow it as if it had been opened here.
    void followOpening(const QString &file);
    void updatePlayPauseIcon();
    // The video window's report of the sync dongle coming or going.
    void onDonglePluggedChanged(bool plugged);

    OnlineStreams *onlineStreams() const { return onlineStreamSupport; }
    // What every source's actions go through, and the 3D output they read and ask.
    PlayerCommands *playerCommands() const { return commands; }
    StereoController *stereoController() const { return stereo; }
    // The pair's dragging and raising together.
    const WindowPairing *windowPairing() const { return pairing; }

public slots:
    // Modal, with this window as parent; return once the dialog is closed (main_window_dialogs).
    void showAboutDialog();
    void showNodeJsRequiredDialog();
    // The list of keys, from the table that routes them.
    void showShortcutsDialog();
    // The player's settings; each change holds at once.
    void showSettingsDialog();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void connectControls();
    void restoreChoices();

    // Every action of every source goes through the commands (main_window_keys.cpp); the window
    // actions are done here.
    void setUpCommands();
    // The picture as the video window shows it, into the screenshot folder.
    void takeScreenshot();

    // The selectors ask the 3D controller and follow it, the video window presents it, the
    // stores keep the user's choices, the dongle reaches it (main_window_stereo.cpp).
    void setUpFileStereo();
    void restoreStereo();
    void onQualityChanged(int index);
    // The URL field and the media opener (main_window_media.cpp).
    void setUpOpening();
    void onUrlEditingFinished();
    // Typed or pasted: the keys go back to playback once it opens.
    void openWithTextFromField(const QString &text);
    // Subtitles lifted above the control window where it covers the picture.
    void updateSubtitleClearance();

    // Window pairing, keys and the progress display.
    void connectWindowPair();
    bool handlePairKey(QObject *watched, QKeyEvent *event);
    void refreshTick();

    // The context menu of both windows: statistics and the display self-check
    // (main_window_menu.cpp).
    void setUpContextMenu();
    void addPresentMenuHooks(PlaybackMenu::Hooks &hooks);
    void showContextMenu(const QPoint &globalPos);

    // yt-dlp and the JavaScript runtime for online addresses (main_window_dialogs.cpp).
    void setUpOnlineStreams();

    // The folder's playlist, the recent files and the model's notices (main_window_playlist.cpp).
    void setUpPlaylist();
    // A failure or notice: the status line and the overlay say the same sentence.
    void showProblem(const QString &text);

    // The desktop's media controls and the screen saver (main_window_desktop.cpp).
    void setUpDesktop();

    // Casting from the phone: the receiver and the cast button (main_window_cast.cpp).
    void setUpCasting();
    void showCastInfo();
    void onCastConnectionChanged(bool connected);

    // The widgets (dragBtn, playBtn, castBtn, progressSlider, volumeSlider, advSlider,
    // cb3dMode, volumeIcon, timeLabel, durationLabel, urlEdit and the rest).
    ControlPanel ui;
    WindowPairing *pairing = nullptr;
    QPointer<MpvVideoWindow> videoWindow;
    // The same window as the object the event filter watches: its events arrive until it is
    // gone, also from its destructor, when it is no MpvVideoWindow any more (no downcast then).
    QPointer<QObject> videoWatched;
    // What plays: the video window's model, read and driven here.
    QPointer<PlaybackModel> playback;
    QTimer *progressTimer = nullptr;
    // The phone's session: its receiver, playlist and reports.
    CastController *cast = nullptr;
    // The seek bar and the times beside it.
    ProgressDisplay *progress = nullptr;
    // The status line and the spinner through each open.
    OpeningStatus *openingStatus = nullptr;

    OnlineStreams *onlineStreamSupport = nullptr;
    // Every open, from every source.
    MediaOpener *opener = nullptr;
    // The base advance's box, kept and sent with the sync packets.
    BaseAdvanceControl *baseAdvance = nullptr;
    QPointer<AboutDialog> shownAboutDialog;
    QPointer<ShortcutsDialog> shownShortcutsDialog;
    QPointer<SettingsDialog> shownSettingsDialog;
    // The settings dialog's choices, read, checked, kept and put into effect.
    PlayerPreferences *preferences = nullptr;

    // The folder's next and previous video, and the files opened last.
    PlaylistController *playlist = nullptr;
    // MPRIS on Linux, the media keys on Windows; null without a video window.
    DesktopMediaControls *desktopControls = nullptr;
    // Keeps the screen from blanking while a video plays.
    PlaybackInhibit *screenSaverHold = nullptr;
    // The menu button's tracks, subtitles, recent files and keys.
    PlaybackMenu *playbackMenu = nullptr;
    // Performs the actions of every source and announces their results.
    PlayerCommands *commands = nullptr;
    // The volume slider and its picture, following the model's level and mute.
    PlayerVolume *volume = nullptr;
    // Keeps clicks on controls from taking the keys; the wheel over them sets the volume.
    ControlInputGuard *inputGuard = nullptr;
    // Moves and resizes of either window by the window manager carry the other along.
    PairFollower *pairFollower = nullptr;
    FileStereo *fileStereo = nullptr;
    // The 3D output's one writer.
    StereoController *stereo = nullptr;
    // The control window over the full-screen picture while the pointer moves.
    FullScreenControls *fullScreenControls = nullptr;
    // Full screen, bringing the pair forward, closing both.
    PairWindowActions *windowActions = nullptr;
};
