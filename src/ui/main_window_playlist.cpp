// The control window's side of the folder's playlist, the recent files, resume and the
// model's notices about the file: the playlist controller decides what opens, this shows it.

#include "main_window.h"

#include "media_opener.h"
#include "mpv_video_window.h"
#include "opening_status.h"
#include "playback_model.h"
#include "player_commands.h"
#include "playlist_controller.h"
#include "recent_files.h"
#include "resume_store.h"
#include "status_line.h"
#include "time_text.h"

#include <QLabel>
#include <QPushButton>

void MainWindow::setUpPlaylist()
{
    playlist = new PlaylistController(
        playback, std::make_unique<RecentFiles>(RecentFiles::defaultPath()),
        [this](const QString &input) { openMedia(input); }, this);
    connect(playlist, &PlaylistController::stepsChanged, this, [this](bool previous, bool next) {
        ui.prevBtn->setEnabled(previous);
        ui.nextBtn->setEnabled(next);
    });
    ui.prevBtn->setEnabled(playlist->hasPrevious());
    ui.nextBtn->setEnabled(playlist->hasNext());
    connect(ui.prevBtn, &QPushButton::clicked, this,
            [this] { commands->perform(PlayerAction::PreviousFile, CommandSource::Button); });
    connect(ui.nextBtn, &QPushButton::clicked, this,
            [this] { commands->perform(PlayerAction::NextFile, CommandSource::Button); });
    if (!playback)
        return;
    if (!playback->resumeStore())
        playback->setResumeStore(std::make_unique<ResumeStore>(ResumeStore::defaultPath()));
    connect(playback, &PlaybackModel::notice, this, [this](const QString &text) {
        openingStatus->notice(text);
        if (videoWindow)
            videoWindow->showMessage(text);
    });
    connect(playback, &PlaybackModel::subtitleLoaded, this, [this](const QString &name) {
        if (videoWindow)
            videoWindow->showMessage(QStringLiteral("Subtitles: %1").arg(name));
    });
    connect(playback, &PlaybackModel::resumedAt, this, [this](double position) {
        if (videoWindow)
            videoWindow->showMessage(QStringLiteral("Resumed at %1").arg(formatTime(position)));
    });
}

void MainWindow::showProblem(const QString &text)
{
    ui.statusLabel->setStatus(text);
    if (videoWindow)
        videoWindow->showMessage(text);
}
