// The control window's entries for opening media (the URL field, paste, drops) handed to the
// media opener, and the status line with the busy spinner that follow each open.

#include "main_window.h"

#include "cast_controller.h"
#include "clickable_progress_slider.h"
#include "file_stereo.h"
#include "media_input.h"
#include "media_opener.h"
#include "mpv_video_window.h"
#include "online_streams.h"
#include "playback_model.h"
#include "player_settings.h"
#include "png_spinner.h"
#include "status_line.h"
#include "time_text.h"
#include "ui_log.h"

#include <QApplication>
#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

// ---- Opening media --------------------------------------------------------------------------

void MainWindow::setUpOpening()
{
    MediaOpener::Hooks hooks;
    hooks.showAddress = [this](const QString &text) {
        ui.urlEdit->setText(text);
    };
    hooks.showProblem = [this](const QString &sentence) {
        showProblem(sentence);
    };
    hooks.showStatus = [this](const QString &sentence) {
        ui.statusLabel->setStatus(sentence);
    };
    hooks.castItemOpening = [this] {
        return cast && cast->isOpeningItem();
    };
    hooks.forgetCastPlaylist = [this] {
        if (cast)
            cast->forgetPlaylist();
    };
    hooks.castReplyLater = [this] {
        return cast ? cast->laterReplyToSender() : std::function<void(const QJsonObject &)>();
    };
    hooks.loadStarting = [this](const QString &input) {
        if (fileStereo)
            fileStereo->opening(input);
    };
    opener = new MediaOpener(playback, onlineStreamSupport, std::move(hooks), this);
    connect(ui.openFileBtn, &QPushButton::clicked, opener, &MediaOpener::chooseFile);
}

void MainWindow::openMedia(const QString &input)
{
    opener->open(input);
}

QString MainWindow::openOutsideMedia(const QString &address, AddressSource source,
                                     const MediaStart &start)
{
    return opener->openOutside(address, source, start);
}

void MainWindow::followOpening(const QString &file)
{
    if (!playback)
        return;
    opener->follow(file);
    // The statuses sent before this window existed.
    if (!playback->statusText().isEmpty())
        onPlayerStatusChanged(playback->status(), playback->statusText());
}

void MainWindow::onUrlEditingFinished()
{
    const QString t = cleanInput(ui.urlEdit->text());
    ui.urlEdit->setText(t);
    PlayerSettings::setLastUrl(t);
}

void MainWindow::openWithTextFromField(const QString &text)
{
    // The keys go back to playback once the field has done its job.
    if (opener->openTyped(text))
        setFocus(Qt::OtherFocusReason);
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

// ---- Status line ----------------------------------------------------------------------------

void MainWindow::onPlayerStatusChanged(PlayerStatus status, const QString &text)
{
    if (status == PlayerStatus::Failed && !text.isEmpty()) {
        // The idle picture shows it in the hint's place until the next open; over a file that
        // plays on (the one asked for was not there) it comes and goes.
        qCInfo(lcUi).noquote() << "open failed:" << text;
        ui.statusLabel->setStatus(text);
        if (videoWindow && playback && playback->mediaLoaded())
            videoWindow->showMessage(text);
    } else if (!text.isEmpty()) {
        if (status == PlayerStatus::Opening)
            openNotice.clear();
        // A notice of this file (no sound device) stays under its title.
        ui.statusLabel->setStatus(status == PlayerStatus::Opened && !openNotice.isEmpty()
                                      ? text + QStringLiteral(" — ") + openNotice
                                      : text);
        if (status == PlayerStatus::Opened && text != QLatin1String("File opened") &&
            text != QLatin1String("Stream opened") && playback)
            playback->setTitle(text);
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
    // A failed open leaves nothing playing: the previous file's times would mislead.
    if (status == PlayerStatus::Failed)
        resetProgressDisplay();
}

void MainWindow::resetProgressDisplay()
{
    ui.progressSlider->setValue(0);
    ui.progressSlider->setEnabled(false);
    ui.timeLabel->setText(formatTime(0));
    ui.durationLabel->setText(formatTime(0));
}
