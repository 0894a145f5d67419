// The control window's side of the tracks, subtitle files, the folder's playlist, resume and the
// recent files: the model keeps them, this shows them and turns keys, buttons and the menu into
// them.

#include "main_window.h"

#include "error_sentences.h"
#include "media_input.h"
#include "mpv_video_window.h"
#include "playback_menu.h"
#include "playback_model.h"
#include "playback_settings.h"
#include "player_commands.h"
#include "player_settings.h"
#include "recent_files.h"
#include "resume_store.h"
#include "status_line.h"
#include "time_text.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

void MainWindow::setUpPlaylist()
{
    recentFiles = std::make_unique<RecentFiles>(RecentFiles::defaultPath());
    connect(ui.prevBtn, &QPushButton::clicked, this,
            [this] { commands->perform(PlayerAction::PreviousFile, CommandSource::Button); });
    connect(ui.nextBtn, &QPushButton::clicked, this,
            [this] { commands->perform(PlayerAction::NextFile, CommandSource::Button); });
    if (!playback)
        return;
    if (!playback->resumeStore())
        playback->setResumeStore(std::make_unique<ResumeStore>(ResumeStore::defaultPath()));
    connect(playback, &PlaybackModel::playlistChanged, this, &MainWindow::updatePlaylistButtons);
    connect(playback, &PlaybackModel::notice, this, [this](const QString &text) {
        openNotice = text;
        showProblem(text);
    });
    connect(playback, &PlaybackModel::subtitleLoaded, this, [this](const QString &name) {
        if (videoWindow)
            videoWindow->showMessage(QStringLiteral("Subtitles: %1").arg(name));
    });
    connect(playback, &PlaybackModel::resumedAt, this, [this](double position) {
        if (videoWindow)
            videoWindow->showMessage(QStringLiteral("Resumed at %1").arg(formatTime(position)));
    });
    connect(
        playback, &PlaybackModel::statusChanged, this,
        [this](PlayerStatus status, const QString &text) {
            if (status == PlayerStatus::Opened && playback &&
                (text == QLatin1String("File opened") || text == QLatin1String("Stream opened")))
                recentFiles->add(playback->lastInput());
        });
    connect(playback, &PlaybackModel::endReached, this, [this] {
        if (PlaybackSettings::playNextInFolder() && playback && playback->playlist().hasNext())
            openMedia(QDir::toNativeSeparators(playback->playlist().next()));
    });
    updatePlaylistButtons();
}

void MainWindow::updatePlaylistButtons()
{
    const bool next = playback && playback->playlist().hasNext();
    const bool previous = playback && playback->playlist().hasPrevious();
    ui.nextBtn->setEnabled(next);
    ui.prevBtn->setEnabled(previous);
}

void MainWindow::showProblem(const QString &text)
{
    ui.statusLabel->setStatus(text);
    if (videoWindow)
        videoWindow->showMessage(text);
}
