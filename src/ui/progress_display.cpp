#include "progress_display.h"

#include "playback_model.h"
#include "player_commands.h"
#include "seek_step.h"
#include "time_text.h"

#include <QLabel>
#include <QSlider>

ProgressDisplay::ProgressDisplay(QSlider *bar, QLabel *time, QLabel *duration,
                                 PlaybackModel *playback, PlayerCommands *commands, QObject *parent)
    : QObject(parent), m_bar(bar), m_time(time), m_duration(duration), m_playback(playback),
      m_commands(commands)
{
    connect(bar, &QSlider::sliderPressed, this, [this] { m_holding = true; });
    connect(bar, &QSlider::sliderReleased, this, [this] {
        m_holding = false;
        const double d = m_playback ? m_playback->duration() : 0.0;
        if (d > 0 && m_commands && m_bar)
            m_commands->perform(PlayerAction::SeekTo, CommandSource::Slider,
                                m_bar->value() / 1000.0 * d);
    });
    if (commands)
        connect(commands, &PlayerCommands::seekStarted, this,
                [this](double target, double d) { show(target, d); });
}

void ProgressDisplay::refresh()
{
    if (!m_playback || !m_bar)
        return;
    const double p = m_playback->position();
    const double d = m_playback->duration();
    m_bar->setEnabled(d > 0);
    if (d <= 0)
        return;
    if (m_holding) {
        m_time->setText(formatTime(p));
        m_duration->setText(formatTime(d));
        return;
    }
    show(p, d);
}

void ProgressDisplay::reset()
{
    clear();
    if (m_bar)
        m_bar->setEnabled(false);
}

void ProgressDisplay::clear()
{
    if (m_bar)
        m_bar->setValue(0);
    if (m_time)
        m_time->setText(formatTime(0));
    if (m_duration)
        m_duration->setText(formatTime(0));
}

void ProgressDisplay::show(double position, double duration)
{
    if (m_bar)
        m_bar->setValue(progressSliderValue(position, duration));
    if (m_time)
        m_time->setText(formatTime(position));
    if (m_duration)
        m_duration->setText(formatTime(duration));
}
