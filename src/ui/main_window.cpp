#include "main_window.h"

#include "account_entry.h"
#include "base_advance_control.h"
#include "clickable_progress_slider.h"
#include "control_choices.h"
#include "control_hints.h"
#include "control_input_guard.h"
#include "dongle_notice.h"
#include "file_stereo.h"
#include "full_screen_controls.h"
#include "icon_resources.h"
#include "media_opener.h"
#include "mpv_video_window.h"
#include "opening_status.h"
#include "pair_follower.h"
#include "pair_window_actions.h"
#include "playback_menu.h"
#include "playback_model.h"
#include "player_commands.h"
#include "player_settings.h"
#include "player_volume.h"
#include "playlist_controller.h"
#include "plug_dongle_prompt.h"
#include "png_spinner.h"
#include "progress_display.h"
#include "save_notice.h"
#include "seek_time_tip.h"
#include "status_line.h"
#include "sync_output.h"
#include "ui_log.h"
#include "window_pairing.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>

#include <algorithm>

namespace {

// How long a failed save waits before it is told (see the constructor).
constexpr int kSaveNoticeDelayMs = 2500;

QList<ComboChoice> choicesOf(const QComboBox *combo)
{
    QList<ComboChoice> choices;
    for (int i = 0; i < combo->count(); ++i)
        choices.append({combo->itemText(i), combo->itemData(i)});
    return choices;
}

} // namespace

MainWindow::MainWindow(MpvVideoWindow *partner, QWidget *parent)
    : QMainWindow(parent), videoWindow(partner), playback(partner ? partner->playback() : nullptr)
{
    ensureIconResources();
    setAcceptDrops(true);
    const QIcon appIcon(QStringLiteral(":/icons/icon.svg"));
    setWindowIcon(appIcon);
    QApplication::setWindowIcon(appIcon);
    setFocusPolicy(Qt::StrongFocus);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    installEventFilter(this);
    if (videoWindow) {
        videoWindow->installEventFilter(this);
        videoWatched = videoWindow.data();
    }

    ui = buildControlPanel(this);
    pairing = new WindowPairing(this, videoWindow);
    addControlToolTips(ui);
    setUpCommands();
    volume = new PlayerVolume(ui.volumeSlider, ui.volumeIcon, playback, commands, this);
    inputGuard = new ControlInputGuard(this, [this](int turn) { volume->wheel(turn); });
    inputGuard->guardControlsOf(this);
    new SeekTimeTip(ui.progressSlider, [this] { return playback ? playback->duration() : 0.0; });
    ui.statusLabel->installEventFilter(this);
    ui.dragBtn->installEventFilter(this);
    progress = new ProgressDisplay(ui.progressSlider, ui.timeLabel, ui.durationLabel, playback,
                                   commands, this);
    openingStatus = new OpeningStatus(ui.statusLabel, ui.busySpinner, playback, this);
    connect(openingStatus, &OpeningStatus::openFailed, this,
            [this](const QString &sentence, bool overPlayingFile) {
                // A failed open leaves nothing playing: the previous file's times would mislead.
                progress->reset();
                if (overPlayingFile && !sentence.isEmpty() && videoWindow)
                    videoWindow->showMessage(sentence);
            });

    baseAdvance =
        new BaseAdvanceControl({ui.advanceBox, ui.advSlider, ui.advPrevBtn, ui.advNextBtn},
                               videoWindow ? videoWindow->syncOutput() : nullptr, commands, this);
    setUpAccount(this, ui.accountBtn);
    baseAdvance->restore();
    connect(ui.castBtn, &QPushButton::clicked, this, &MainWindow::showCastInfo);
    connect(ui.helpBtn, &QPushButton::clicked, this,
            [this] { commands->perform(PlayerAction::ShowAbout, CommandSource::Button); });
    PlaybackMenu::Hooks menuHooks;
    menuHooks.perform = [this](PlayerAction action, double argument) {
        commands->perform(action, CommandSource::Menu, argument);
    };
    menuHooks.recentEntries = [this] {
        return playlist ? playlist->recentEntries() : QStringList();
    };
    menuHooks.openRecent = [this](const QString &entry) {
        if (playlist)
            playlist->openRecent(entry);
    };
    menuHooks.clearRecent = [this] {
        if (playlist)
            playlist->clearRecent();
    };
    addPresentMenuHooks(menuHooks);
    playbackMenu = new PlaybackMenu(ui.menuBtn, playback, std::move(menuHooks));
    connect(ui.closeBtn, &QPushButton::clicked, this, [this] { windowActions->closeBoth(); });
    connect(ui.cbVideoQuality, &QComboBox::currentIndexChanged, this,
            &MainWindow::onQualityChanged);
    connectControls();
    connectWindowPair();
    setUpContextMenu();

    progressTimer = new QTimer(this);
    progressTimer->setInterval(500);
    connect(progressTimer, &QTimer::timeout, this, &MainWindow::refreshTick);
    progressTimer->start();

    if (videoWindow) {
        connect(videoWindow, &MpvVideoWindow::droppedUrl, this, &MainWindow::openMedia);
        connect(videoWindow, &MpvVideoWindow::donglePluggedChanged, this,
                &MainWindow::onDonglePluggedChanged);
    }

    const QByteArray geometry = PlayerSettings::windowGeometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    // Later than the first placement made by whoever shows the pair, which this one replaces.
    const StoredPairPlace stored = PlayerSettings::pairPlace();
    const std::optional<QPoint> legacyVideoPos = PlayerSettings::videoPos();
    if (videoWindow) {
        pairFollower = new PairFollower(this, videoWindow);
        fullScreenControls = new FullScreenControls(this, videoWindow);
        connect(pairFollower, &PairFollower::overPictureChanged, this,
                [this](bool over, const QPoint &place) {
                    if (over) {
                        fullScreenControls->enterOverPicture(place);
                    } else if (fullScreenControls->isOverPicture()) {
                        fullScreenControls->leave();
                        show();
                    }
                });
        connect(fullScreenControls, &FullScreenControls::coveredBottomChanged, this,
                &MainWindow::updateSubtitleClearance);
    }
    windowActions = new PairWindowActions(this, videoWindow, fullScreenControls);
    QTimer::singleShot(10, this, [this, stored, legacyVideoPos] {
        if (pairFollower)
            pairFollower->start(stored, legacyVideoPos);
    });

    restoreChoices();
    setUpFileStereo();
    updatePlayPauseIcon();
    followMediaKind(ui, playback, this);
    setUpCasting();
    setUpOnlineStreams();
    setUpOpening();
    setUpPlaylist();
    setUpDesktop();
    // A store that cannot be written (a full disk, a read-only folder) is told once.
    if (SaveNotice *notice = SaveNotice::current()) {
        // Told a moment later: a write fails most often as a file opens (its recent entry, its
        // resume place), and the opening's own announcements would cover the sentence at once.
        auto tellLater = [this](const QString &sentence) {
            QTimer::singleShot(kSaveNoticeDelayMs, this,
                               [this, sentence] { showProblem(sentence); });
        };
        connect(notice, &SaveNotice::tellUser, this, tellLater);
        // A write that failed before this window was there is told too.
        if (notice->told())
            tellLater(notice->sentence());
    }
    // The keys belong to the player until the user clicks into the URL field.
    setFocus(Qt::OtherFocusReason);
}

MainWindow::~MainWindow()
{
    // The widgets and helpers are destroyed after this body, when this is no longer a
    // MainWindow: what they emit on the way (the URL field losing its focus, the pair helpers
    // seeing this window hide) must not call back into it, nor store the field's text.
    disconnect(ui.urlEdit, nullptr, this, nullptr);
    if (pairFollower)
        disconnect(pairFollower, nullptr, this, nullptr);
    if (fullScreenControls)
        disconnect(fullScreenControls, nullptr, this, nullptr);
}

// ---- Construction ---------------------------------------------------------------------------

void MainWindow::connectControls()
{
    if (videoWindow) {
        connect(ui.playBtn, &QPushButton::clicked, this,
                [this] { commands->perform(PlayerAction::TogglePause, CommandSource::Button); });
        connect(videoWindow, &MpvVideoWindow::clicked, this,
                [this] { commands->perform(PlayerAction::TogglePause, CommandSource::Picture); });
        connect(playback, &PlaybackModel::playbackStateChanged, this,
                &MainWindow::updatePlayPauseIcon);
    }
    connect(ui.pasteBtn, &QPushButton::clicked, this,
            [this] { openWithTextFromField(QGuiApplication::clipboard()->text()); });
    connect(ui.clearBtn, &QPushButton::clicked, ui.urlEdit, &QLineEdit::clear);
    connect(ui.urlEdit, &QLineEdit::editingFinished, this, &MainWindow::onUrlEditingFinished);
    connect(ui.urlEdit, &QLineEdit::returnPressed, this,
            [this] { openWithTextFromField(ui.urlEdit->text()); });
}

void MainWindow::restoreChoices()
{
    restoreStereo();
    {
        const QSignalBlocker blocker(ui.cbVideoQuality);
        ui.cbVideoQuality->setCurrentIndex(
            restoredQualityIndex(choicesOf(ui.cbVideoQuality), PlayerSettings::videoQuality()));
    }
    if (videoWindow) {
        playback->setStreamQuality(ui.cbVideoQuality->currentData().toString());
        // The level and mute of the last run; without a stored level nothing is sent.
        volume->restore();
    }
}

// ---- Playback controls ----------------------------------------------------------------------

void MainWindow::updatePlayPauseIcon()
{
    if (!playback || !ui.playBtn)
        return;
    ui.playBtn->setIcon(QIcon(playback->isPlaying() ? QStringLiteral(":/icons/pause.svg")
                                                    : QStringLiteral(":/icons/play.svg")));
}

void MainWindow::onQualityChanged(int index)
{
    const QString q = ui.cbVideoQuality->itemData(index).toString();
    PlayerSettings::setVideoQuality(q);
    if (videoWindow) {
        playback->setStreamQuality(q);
        opener->reopenStream();
    }
    qCWarning(lcUi, "VIDEO QUALITY: %s", qUtf8Printable(q));
}

void MainWindow::updateSubtitleClearance()
{
    if (!videoWindow)
        return;
    // Beside the picture the control window covers none of it; over it, only while it shows.
    videoWindow->setSubtitleClearance(fullScreenControls ? fullScreenControls->coveredBottom() : 0);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    PlayerSettings::setUiPos(pos());
    if (pairFollower)
        PlayerSettings::setPairPlace(pairFollower->storedPlace());
    if (videoWindow) {
        // The engine's playback position hides the window's own position() here.
        const QPoint videoPos = videoWindow->QWindow::position();
        if (videoPos != QPoint(0, 0))
            PlayerSettings::setVideoPos(videoPos);
        videoWindow->close();
    }
    // Quitting: what waits in memory is written now.
    PlayerSettings::flush();
    QMainWindow::closeEvent(event);
}
