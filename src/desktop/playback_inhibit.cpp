#include "playback_inhibit.h"

#include "playback_model.h"
#include "screen_saver_inhibitor.h"

PlaybackInhibit::PlaybackInhibit(PlaybackModel *playback,
                                 std::unique_ptr<ScreenSaverInhibitor> inhibitor, QObject *parent)
    : QObject(parent), m_playback(playback), m_inhibitor(std::move(inhibitor))
{
    if (!m_playback || !m_inhibitor)
        return;
    connect(m_playback, &PlaybackModel::playbackStateChanged, this, &PlaybackInhibit::follow);
    connect(m_playback, &PlaybackModel::mediaLoadedChanged, this, &PlaybackInhibit::follow);
    // The track list says whether there is a picture; it may come after the file-loaded event.
    connect(m_playback, &PlaybackModel::tracksChanged, this, &PlaybackInhibit::follow);
    follow();
}

// The inhibitor gives back what it holds as it goes, and waits for the desktop to hear it:
// there may be no event loop left to send it later.
PlaybackInhibit::~PlaybackInhibit() = default;

bool PlaybackInhibit::isInhibited() const
{
    return m_inhibitor && m_inhibitor->isInhibited();
}

void PlaybackInhibit::follow()
{
    if (!m_inhibitor)
        return;
    // A sound-only stream may let the screen blank.
    const bool playingVideo = m_playback && m_playback->mediaLoaded() && m_playback->isPlaying() &&
                              m_playback->hasVideo();
    m_inhibitor->setInhibited(playingVideo);
}
