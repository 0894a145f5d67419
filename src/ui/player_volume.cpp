#include "player_volume.h"

#include "control_choices.h"
#include "mpv_video_window.h"
#include "playback_model.h"

#include <QIcon>
#include <QLabel>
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
    connect(slider, &QSlider::valueChanged, this, [this] {
        m_muted = false;
        apply();
    });
    // The engine starts at its own volume: only the first change sends one.
    if (m_icon)
        m_icon->setPixmap(QIcon(volumeIconPath(slider->value())).pixmap(25, 25));
    slider->setToolTip(text(slider->value(), false));
}

QString PlayerVolume::text(int level, bool muted)
{
    return muted ? QStringLiteral("Volume: muted") : QStringLiteral("Volume: %1").arg(level);
}

void PlayerVolume::setLevel(int level)
{
    if (!m_slider)
        return;
    const int clamped = std::clamp(level, 0, 100);
    if (clamped != m_slider->value()) {
        m_slider->setValue(clamped);
    } else if (m_muted) {
        m_muted = false;
        apply();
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
    if (!m_slider)
        return;
    m_muted = !m_muted;
    apply();
    announce();
}

void PlayerVolume::apply()
{
    if (!m_slider)
        return;
    const int level = m_slider->value();
    if (m_playback)
        m_playback->setVolume(m_muted ? 0 : level);
    if (m_icon)
        m_icon->setPixmap(QIcon(volumeIconPath(m_muted ? 0 : level)).pixmap(25, 25));
    m_slider->setToolTip(text(level, m_muted));
}

void PlayerVolume::announce()
{
    if (m_video && m_slider)
        m_video->showMessage(text(m_slider->value(), m_muted));
}
