#include "playlist_controller.h"

#include "playback_model.h"
#include "playback_settings.h"
#include "player_status.h"
#include "recent_files.h"

#include <QDir>

PlaylistController::PlaylistController(PlaybackModel *playback, std::unique_ptr<RecentFiles> recent,
                                       Open open, QObject *parent)
    : QObject(parent), m_playback(playback), m_recent(std::move(recent)), m_open(std::move(open))
{
    if (!m_playback)
        return;
    connect(m_playback, &PlaybackModel::playlistChanged, this,
            [this] { emit stepsChanged(hasPrevious(), hasNext()); });
    // The engine's own word that it opened (the title that follows is the same file).
    connect(
        m_playback, &PlaybackModel::statusChanged, this,
        [this](PlayerStatus status, const QString &text) {
            if (status == PlayerStatus::Opened && m_recent && m_playback &&
                (text == QLatin1String("File opened") || text == QLatin1String("Stream opened")))
                m_recent->add(m_playback->lastInput());
        });
    connect(m_playback, &PlaybackModel::endReached, this, &PlaylistController::onEndReached);
}

PlaylistController::~PlaylistController() = default;

bool PlaylistController::hasNext() const
{
    return m_playback && m_playback->playlist().hasNext();
}

bool PlaylistController::hasPrevious() const
{
    return m_playback && m_playback->playlist().hasPrevious();
}

QStringList PlaylistController::recentEntries() const
{
    return m_recent ? m_recent->entries() : QStringList();
}

void PlaylistController::openRecent(const QString &entry)
{
    if (m_open)
        m_open(entry);
}

void PlaylistController::clearRecent()
{
    if (m_recent)
        m_recent->clear();
}

void PlaylistController::onEndReached()
{
    if (PlaybackSettings::playNextInFolder() && hasNext() && m_open)
        m_open(QDir::toNativeSeparators(m_playback->playlist().next()));
}
