#include "player_volume.h"

#include "control_choices.h"
#include "mpv_video_window.h"
#include "playback_model.h"
#include "playback_settings.h"

#include <QIcon>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

namespace {

constexpr int kWheelNotch = 120;
constexpr int kWheelStep = 5;

} // namespace

PlayerVolume::PlayerVolume(QSlider *slider, QLabel *icon, PlaybackModel *playback,
                           MpvVideoWindow *video, QObject *parent)
    : QObject(parent), m_slider(slider), m_icon(icon), m_playback(playback), m_video(video)
{
    connect(slider, &QSlider::valueChanged, this, [this](int level) {
        if (m_playback) {
            m_playback->setMuted(false);
            m_playback->setVolume(level);
        }
        PlaybackSettings::setVolume(level);
        PlaybackSettings::setMuted(false);
        showState();
    });
    if (m_playback) {
        // A level or mute set elsewhere (the desktop's media controls) shows here too.
        connect(m_playback, &PlaybackModel::volumeChanged, this, [this](int level) {
            if (m_slider && m_slider->value() != level) {
                const QSignalBlocker blocker(m_slider);
                m_slider->setValue(level);
                PlaybackSettings::setVolume(level);
            }
            showState();
        });
        connect(m_playback, &PlaybackModel::mutedChanged, this, [this](bool muted) {
            PlaybackSettings::setMuted(muted);
            showState();
        });
    }
    // The engine starts at its own volume: only the first change (or a stored level) sends one.
    showState();
}

void PlayerVolume::restore()
{
    // Read both first: setting the level ends a mute and stores that.
    const std::optional<int> level = PlaybackSettings::volume();
    const bool muted = PlaybackSettings::muted();
    if (level && m_slider) {
        if (*level != m_slider->value()) {
            m_slider->setValue(*level);
        } else if (m_playback) {
            m_playback->setVolume(*level);
        }
    }
    if (muted && m_playback)
        m_playback->setMuted(true);
    showState();
}

QString PlayerVolume::text(int level, bool muted)
{
    return muted ? QStringLiteral("Volume: muted") : QStringLiteral("Volume: %1").arg(level);
}

bool PlayerVolume::isMuted() const
{
    return m_playback && m_playback->isMuted();
}

void PlayerVolume::setLevel(int level)
{
    if (!m_slider)
        return;
    const int clamped = std::clamp(level, 0, 100);
    if (clamped != m_slider->value()) {
        m_slider->setValue(clamped);
    } else if (isMuted()) {
        m_playback->setMuted(false);
    }
}

void PlayerVolume::step(int delta)
{
    if (!m_slider)
        return;
    setLevel(m_slider->value() + delta);
    announce();
}

void PlayerVolume::wheel(int angleDelta)
{
    // A flood of events only moves the level to its end and rewrites one overlay label.
    m_wheelRemainder += angleDelta;
    const int notches = m_wheelRemainder / kWheelNotch;
    m_wheelRemainder -= notches * kWheelNotch;
    if (notches != 0)
        step(std::clamp(notches, -100, 100) * kWheelStep);
}

void PlayerVolume::toggleMute()
{
    if (!m_slider || !m_playback)
        return;
    m_playback->setMuted(!m_playback->isMuted());
    announce();
}

void PlayerVolume::showState()
{
    if (!m_slider)
        return;
    const int level = m_slider->value();
    const bool muted = isMuted();
    if (m_icon)
        m_icon->setPixmap(QIcon(volumeIconPath(muted ? 0 : level)).pixmap(25, 25));
    m_slider->setToolTip(text(level, muted));
}

void PlayerVolume::announce()
{
    if (m_video && m_slider)
        m_video->showMessage(text(m_slider->value(), isMuted()));
}
