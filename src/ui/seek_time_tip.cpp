#include "seek_time_tip.h"

#include "clickable_progress_slider.h"
#include "time_text.h"

#include <QMouseEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

SeekTimeTip::SeekTimeTip(ClickableProgressSlider *slider, std::function<double()> duration)
    : QObject(slider), m_slider(slider), m_duration(std::move(duration))
{
    slider->setMouseTracking(true);
    slider->installEventFilter(this);
}

bool SeekTimeTip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_slider)
        return QObject::eventFilter(watched, event);
    if (event->type() == QEvent::MouseMove && m_slider->isEnabled()) {
        const double duration = m_duration ? m_duration() : 0.0;
        if (duration > 0) {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const int x = static_cast<int>(std::lround(mouse->position().x()));
            const double fraction =
                std::clamp(double(m_slider->valueAtX(x) - m_slider->minimum()) /
                               std::max(1, m_slider->maximum() - m_slider->minimum()),
                           0.0, 1.0);
            QToolTip::showText(mouse->globalPosition().toPoint(), formatTime(fraction * duration),
                               m_slider);
        }
    } else if (event->type() == QEvent::Leave) {
        QToolTip::hideText();
    } else if (event->type() == QEvent::ToolTip) {
        // The moving tip above replaces the slider's own.
        return true;
    }
    return QObject::eventFilter(watched, event);
}
