#include "main_window.h"

#include "clickable_progress_slider.h"
#include "control_choices.h"
#include "dongle_notice.h"
#include "dongle_plug_rule.h"
#include "icon_resources.h"
#include "media_input.h"
#include "mpv_video_window.h"
#include "player_settings.h"
#include "plug_dongle_prompt.h"
#include "png_spinner.h"
#include "seek_step.h"
#include "status_text.h"
#include "stream_reload_restore.h"
#include "time_text.h"
#include "ui_log.h"
#include "window_pairing.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

const char kVideoFilter[] = "Video Files (*.mp4 *.mkv *.avi *.mov *.webm *.m4v *.ts *.m2ts "
                            "*.flv);;All Files (*)";

QList<ComboChoice> choicesOf(const QComboBox *combo)
{
    QList<ComboChoice> choices;
    for (int i = 0; i < combo->count(); ++i)
        choices.append({combo->itemText(i), combo->itemData(i)});
    return choices;
}

} // namespace

MainWindow::MainWindow(MpvVideoWindow *partner, QWidget *parent)
    : QMainWindow(parent), videoWindow(partner)
{
    ensureIconResources();
    setAcceptDrops(true);
    const QIcon appIcon(QStringLiteral(":/icons/icon.svg"));
    setWindowIcon(appIcon);
    QApplication::setWindowIcon(appIcon);
    setFocusPolicy(Qt::StrongFocus);
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    installEventFilter(this);
    if (videoWindow)
        videoWindow->installEventFilter(this);

    ui = buildControlPanel(this);
    ui.statusLabel->installEventFilter(this);
    ui.dragBtn->installEventFilter(this);
    spinnerStopTimer = new QTimer(this);
    spinnerStopTimer->setSingleShot(true);
    spinnerStopTimer->setInterval(400);
    connect(spinnerStopTimer, &QTimer::timeout, ui.busySpinner, &PngSpinner::stop);

    connect(ui.cb3dMode, &QComboBox::currentIndexChanged, this, &MainWindow::on3DModeChanged);
    connect(ui.advPrevBtn, &QPushButton::clicked, this,
            [this] { applyBaseAdvance(ui.advSlider->value() - 1); });
    connect(ui.advNextBtn, &QPushButton::clicked, this,
            [this] { applyBaseAdvance(ui.advSlider->value() + 1); });
    connect(ui.advSlider, &QSlider::valueChanged, this, &MainWindow::applyBaseAdvance);
    // The sign-in service joins here with the account feature.
    applyBaseAdvance(std::clamp(PlayerSettings::baseAdvance(), 0, 15));
    connect(ui.castBtn, &QPushButton::clicked, this, &MainWindow::showCastInfo);
    // helpBtn and accountBtn open their dialogs once the About dialog and the account feature
    // are in.
    connect(ui.closeBtn, &QPushButton::clicked, this, &MainWindow::closeBoth);
    connect(ui.cbVideoQuality, &QComboBox::currentIndexChanged, this,
            &MainWindow::onQualityChanged);
    connectControls();
    connectWindowPair();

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
    const StoredWindowPositions stored{PlayerSettings::uiPos(), PlayerSettings::videoPos()};
    QTimer::singleShot(10, this, [this, stored] { placeWindows(this, videoWindow, stored); });

    restoreChoices();
    updatePlayPauseIcon();
    updateVolumeIcon(ui.volumeSlider->value());
    QTimer::singleShot(0, this, [this] { reapplyStatusText(ui.statusLabel); });
    setUpCasting();
    ui.cb3dMode->blockSignals(false);
}

MainWindow::~MainWindow() = default;

// ---- Construction ---------------------------------------------------------------------------

void MainWindow::connectControls()
{
    if (videoWindow) {
        connect(ui.playBtn, &QPushButton::clicked, videoWindow, &MpvVideoWindow::togglePause);
        connect(videoWindow, &MpvVideoWindow::clicked, videoWindow, &MpvVideoWindow::togglePause);
        connect(videoWindow, &MpvVideoWindow::playbackStateChanged, this,
                &MainWindow::updatePlayPauseIcon);
        connect(videoWindow, &MpvVideoWindow::statusChanged, this,
                &MainWindow::onPlayerStatusChanged);
    }
    connect(ui.volumeSlider, &QSlider::valueChanged, this, [this](int value) {
        if (videoWindow)
            videoWindow->setVolume(value);
        updateVolumeIcon(value);
    });
    connect(ui.pasteBtn, &QPushButton::clicked, this, &MainWindow::pasteFromClipboard);
    connect(ui.clearBtn, &QPushButton::clicked, ui.urlEdit, &QLineEdit::clear);
    connect(ui.urlEdit, &QLineEdit::editingFinished, this, &MainWindow::onUrlEditingFinished);
    connect(ui.urlEdit, &QLineEdit::returnPressed, this, &MainWindow::onUrlReturnPressed);
    connect(ui.openFileBtn, &QPushButton::clicked, this, &MainWindow::chooseFile);
}

void MainWindow::restoreChoices()
{
    // Blocked until the end of construction: restoring is not a user's choice, so it neither
    // prompts, nor announces, nor stores.
    ui.cb3dMode->blockSignals(true);
    ui.cb3dMode->setCurrentIndex(
        restoredStereoModeIndex(choicesOf(ui.cb3dMode), PlayerSettings::stereoMode()));
    {
        const QSignalBlocker blocker(ui.cbVideoQuality);
        ui.cbVideoQuality->setCurrentIndex(
            restoredQualityIndex(choicesOf(ui.cbVideoQuality), PlayerSettings::videoQuality()));
    }
    if (videoWindow) {
        videoWindow->set3DMode(stereoModeNumber(ui.cb3dMode->currentData().toString()));
        videoWindow->setStreamQuality(ui.cbVideoQuality->currentData().toString());
        videoWindow->setSwapEyes(PlayerSettings::swapEyes());
    }
}

// ---- Opening media --------------------------------------------------------------------------

void MainWindow::openMedia(const QString &input)
{
    if (!videoWindow)
        return;
    const QString t = cleanInput(input);
    if (t.isEmpty())
        return;
    if (!castOpening)
        forgetCastPlaylist();
    videoWindow->setProperty("vt_tv_title", QVariant());
    ui.urlEdit->setText(t);
    PlayerSettings::setLastUrl(t);
    const QString folder = existingLocalFolderOf(t);
    if (!folder.isEmpty())
        PlayerSettings::setLastOpenDir(folder);
    QTimer::singleShot(0, this, [this, t] {
        if (videoWindow && isLoadableInput(t))
            videoWindow->loadMedia(t);
    });
}

void MainWindow::onUrlEditingFinished()
{
    const QString t = cleanInput(ui.urlEdit->text());
    ui.urlEdit->setText(t);
    PlayerSettings::setLastUrl(t);
}

void MainWindow::openWithTextFromField(const QString &text)
{
    const QString t = cleanInput(text);
    ui.urlEdit->setText(t);
    if (!isLoadableInput(t))
        return;
    openMedia(t);
    PlayerSettings::setLastUrl(t);
}

void MainWindow::onUrlReturnPressed()
{
    openWithTextFromField(ui.urlEdit->text());
}

void MainWindow::pasteFromClipboard()
{
    openWithTextFromField(QGuiApplication::clipboard()->text());
}

void MainWindow::chooseFile()
{
    if (!videoWindow)
        return;
    const QString start = openDialogStartFolder(PlayerSettings::lastOpenDir(),
                                                PlayerSettings::lastUrl(), QDir::homePath());
    const QString file = QFileDialog::getOpenFileName(this, QStringLiteral("Open Video"), start,
                                                      QLatin1String(kVideoFilter));
    if (!file.isEmpty())
        openMedia(QDir::toNativeSeparators(file));
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    if (!event->mimeData()) {
        QMainWindow::dragEnterEvent(event);
        return;
    }
    if (droppedText(event->mimeData()).isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    const QString text = droppedText(event->mimeData());
    if (text.isEmpty()) {
        event->ignore();
        return;
    }
    openMedia(text);
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

// ---- Playback controls ----------------------------------------------------------------------

void MainWindow::updatePlayPauseIcon()
{
    if (!videoWindow || !ui.playBtn)
        return;
    ui.playBtn->setIcon(QIcon(videoWindow->isPlaying() ? QStringLiteral(":/icons/pause.svg")
                                                       : QStringLiteral(":/icons/play.svg")));
}

void MainWindow::updateVolumeIcon(int volume)
{
    ui.volumeIcon->setPixmap(QIcon(volumeIconPath(volume)).pixmap(25, 25));
}

void MainWindow::applyBaseAdvance(int value)
{
    const int v = std::clamp(value, 0, 15);
    if (ui.advSlider->value() != v) {
        const QSignalBlocker blocker(ui.advSlider);
        ui.advSlider->setValue(v);
    }
    PlayerSettings::setBaseAdvance(v);
    if (videoWindow)
        videoWindow->setBaseAdvance(v);
    ui.advanceBox->setTitle(QStringLiteral("BASE ADVANCE %1").arg(v));
}

void MainWindow::on3DModeChanged(int index)
{
    const QString code = ui.cb3dMode->itemData(index).toString();
    // The mode is applied even without the dongle; the prompt only asks for it.
    if (stereoModeNeedsDongle(code) && !property("vt_dongle_plugged").toBool())
        showPlugDonglePrompt(this);
    applyStereoMode(code, true);
}

void MainWindow::onDonglePluggedChanged(bool plugged)
{
    setProperty("vt_dongle_plugged", plugged);
    if (plugged)
        closePlugDonglePrompt(this);
    showDonglePanel(this, plugged ? QStringLiteral("3D Dongle is plugged")
                                  : QStringLiteral("3D Dongle is unplugged"));
    if (!ui.cb3dMode)
        return;
    // Selected with signals on, so the usual 3D-mode change applies, stores and announces it.
    const int index = stereoModeIndexAfterPlugChange(choicesOf(ui.cb3dMode),
                                                     ui.cb3dMode->currentIndex(), plugged);
    if (index >= 0)
        ui.cb3dMode->setCurrentIndex(index);
}

void MainWindow::applyStereoMode(const QString &code, bool announce)
{
    if (videoWindow)
        videoWindow->set3DMode(stereoModeNumber(code));
    PlayerSettings::setStereoMode(stereoModeStoredCode(code));
    if (announce && videoWindow)
        videoWindow->show3DModeMessage(stereoModeMessage(code));
}

void MainWindow::onQualityChanged(int index)
{
    const QString q = ui.cbVideoQuality->itemData(index).toString();
    PlayerSettings::setVideoQuality(q);
    if (videoWindow) {
        videoWindow->setStreamQuality(q);
        reloadStreamForQuality();
    }
    qCWarning(lcUi, "VIDEO QUALITY: %s", qUtf8Printable(q));
}

void MainWindow::reloadStreamForQuality()
{
    const QString lastInput = videoWindow->property("vt_last_input").toString();
    if (videoWindow->property("vt_last_is_local").toBool() || lastInput.isEmpty())
        return;
    // A reload still in progress keeps the place it set out to restore: the engine's position
    // means nothing until the stream is open again.
    double position = videoWindow->position();
    bool paused = videoWindow->isPaused();
    if (pendingRestore && pendingRestore->isPending()) {
        position = pendingRestore->position();
        paused = pendingRestore->paused();
    }
    delete pendingRestore.data();
    pendingRestore = new StreamReloadRestore(videoWindow, position, paused);
    videoWindow->loadMedia(lastInput);
}

// ---- Status line ----------------------------------------------------------------------------

void MainWindow::onPlayerStatusChanged(PlayerStatus status, const QString &text)
{
    if (!text.isEmpty()) {
        setStatusText(ui.statusLabel, text);
        if (status == PlayerStatus::Opened && text != QLatin1String("File opened") &&
            text != QLatin1String("Stream opened") && videoWindow)
            videoWindow->setProperty("vt_tv_title", text);
    }
    switch (status) {
    case PlayerStatus::Opening:
        spinnerStopTimer->stop();
        ui.busySpinner->start();
        break;
    case PlayerStatus::Opened:
        if (!spinnerStopTimer->isActive())
            spinnerStopTimer->start();
        break;
    default:
        spinnerStopTimer->stop();
        ui.busySpinner->stop();
        break;
    }
}

// ---- Window ---------------------------------------------------------------------------------

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui.statusLabel &&
        (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        reapplyStatusText(ui.statusLabel);
    if (watched == ui.dragBtn &&
        handleDragHandleEvent(this, ui.dragBtn, videoWindow, event, dragOffset))
        return true;
    const bool pairWindow = watched == this || (videoWindow && watched == videoWindow.data());
    if (pairWindow && event->type() == QEvent::WindowActivate)
        raisePartnerWindow(this, videoWindow, watched == this);
    const bool watchedForKeys = pairWindow || watched == ui.statusLabel || watched == ui.dragBtn;
    if (watchedForKeys && event->type() == QEvent::KeyPress &&
        handlePairKey(static_cast<QKeyEvent *>(event)))
        return true;
    return QMainWindow::eventFilter(watched, event);
}

// ---- Window pairing, keys and progress --------------------------------------------------------

void MainWindow::connectWindowPair()
{
    connect(ui.progressSlider, &QSlider::sliderPressed, this, [this] { seekDragging = true; });
    connect(ui.progressSlider, &QSlider::sliderReleased, this, [this] {
        seekDragging = false;
        const double d = videoWindow ? videoWindow->duration() : 0.0;
        if (d > 0)
            videoWindow->seekTo(ui.progressSlider->value() / 1000.0 * d);
    });
    if (!videoWindow)
        return;
    connect(videoWindow, &MpvVideoWindow::doubleClicked, this, &MainWindow::toggleFullScreen);
    connect(videoWindow, &QWindow::visibleChanged, this, [this](bool visible) {
        // A video window being destroyed hides too; by then it is no longer an MpvVideoWindow
        // and must not be touched by the close below.
        if (!visible && qobject_cast<MpvVideoWindow *>(videoWindow.data()))
            close();
    });
    // Keys the event filter did not take on the video window (in practice Escape there while
    // windowed, which brings the control window forward).
    connect(videoWindow, &MpvVideoWindow::leftKeyPressed, this, [this] { stepSeek(-10); });
    connect(videoWindow, &MpvVideoWindow::rightKeyPressed, this, [this] { stepSeek(10); });
    connect(videoWindow, &MpvVideoWindow::upKeyPressed, this, [this] { stepVolume(10); });
    connect(videoWindow, &MpvVideoWindow::downKeyPressed, this, [this] { stepVolume(-10); });
    connect(videoWindow, &MpvVideoWindow::spaceKeyPressed, videoWindow,
            &MpvVideoWindow::togglePause);
    connect(videoWindow, &MpvVideoWindow::escapeKeyPressed, this, [this] {
        show();
        raise();
        activateWindow();
    });
}

bool MainWindow::handlePairKey(QKeyEvent *event)
{
    // Typing into the URL field keeps every key, Space and arrows included.
    const bool lineEditFocused = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    const bool fullScreen =
        videoWindow && videoWindow->windowStates().testFlag(Qt::WindowFullScreen);
    const PairKeyAction action =
        filteredKeyAction(event->key(), lineEditFocused, videoWindow, fullScreen);
    if (action == PairKeyAction::None)
        return false;
    performKeyAction(action);
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const bool fullScreen =
        videoWindow && videoWindow->windowStates().testFlag(Qt::WindowFullScreen);
    const PairKeyAction action = controlKeyAction(event->key(), videoWindow, fullScreen);
    if (action == PairKeyAction::None) {
        QMainWindow::keyPressEvent(event);
        return;
    }
    performKeyAction(action);
    event->accept();
}

void MainWindow::performKeyAction(PairKeyAction action)
{
    if (!videoWindow)
        return;
    switch (action) {
    case PairKeyAction::SeekStepBack:
        stepSeek(-10);
        break;
    case PairKeyAction::SeekStepForward:
        stepSeek(10);
        break;
    case PairKeyAction::SeekBack:
        // The engine stops a seek before the start at the start.
        videoWindow->seekTo(videoWindow->position() - 10);
        break;
    case PairKeyAction::SeekForward:
        videoWindow->seekTo(videoWindow->position() + 10);
        break;
    case PairKeyAction::VolumeUp:
        stepVolume(10);
        break;
    case PairKeyAction::VolumeDown:
        stepVolume(-10);
        break;
    case PairKeyAction::TogglePause:
        videoWindow->togglePause();
        break;
    case PairKeyAction::LeaveFullScreen:
        toggleFullScreen();
        break;
    case PairKeyAction::SwapEyes:
        if (videoWindow->toggleSwapEyes())
            PlayerSettings::setSwapEyes(videoWindow->swapEyes());
        break;
    case PairKeyAction::None:
        break;
    }
}

void MainWindow::stepSeek(double seconds)
{
    if (!videoWindow)
        return;
    const double d = videoWindow->duration();
    const std::optional<SeekStep> step = seekStep(videoWindow->position(), d, seconds);
    if (!step)
        return;
    videoWindow->seekTo(step->target);
    ui.progressSlider->setValue(step->sliderValue);
    ui.timeLabel->setText(formatTime(step->target));
    ui.durationLabel->setText(formatTime(d));
}

void MainWindow::stepVolume(int delta)
{
    // The slider's own value change sets the volume and its picture.
    ui.volumeSlider->setValue(std::clamp(ui.volumeSlider->value() + delta, 0, 100));
}

void MainWindow::toggleFullScreen()
{
    if (!videoWindow)
        return;
    if (videoWindow->windowStates().testFlag(Qt::WindowFullScreen)) {
        videoWindow->showNormal();
        show();
        raise();
        activateWindow();
        setFocus();
    } else {
        videoWindow->showFullScreen();
        hide();
    }
}

void MainWindow::refreshTick()
{
    if (!videoWindow)
        return;
    const double p = videoWindow->position();
    const double d = videoWindow->duration();
    ui.progressSlider->setEnabled(d > 0);
    if (d > 0) {
        if (!seekDragging)
            ui.progressSlider->setValue(progressSliderValue(p, d));
        ui.timeLabel->setText(formatTime(p));
        ui.durationLabel->setText(formatTime(d));
    }
    castTick();
}

void MainWindow::closeBoth()
{
    if (videoWindow)
        videoWindow->close();
    close();
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    PlayerSettings::setUiPos(pos());
    if (videoWindow) {
        // The engine's playback position hides the window's own position() here.
        const QPoint videoPos = videoWindow->QWindow::position();
        if (videoPos != QPoint(0, 0))
            PlayerSettings::setVideoPos(videoPos);
        videoWindow->close();
    }
    QMainWindow::closeEvent(event);
}
