#include "clickable_progress_slider.h"

#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>

#include <cmath>

namespace {

int eventX(const QMouseEvent *event)
{
    return static_cast<int>(std::lround(event->position().x()));
}

} // namespace

ClickableProgressSlider::ClickableProgressSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setEnabled(false);
}

int ClickableProgressSlider::valueAtX(int x) const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove =
        style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);
    const int handleLength = style()->pixelMetric(QStyle::PM_SliderLength, &option, this);
    if (groove.x() < groove.right() - handleLength + 1)
        return QStyle::sliderValueFromPosition(
            minimum(), maximum(), x - handleLength / 2 - groove.x(),
            groove.right() - handleLength - groove.x() + 1, option.upsideDown);
    return minimum();
}

void ClickableProgressSlider::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QSlider::mousePressEvent(event);
        return;
    }
    setSliderDown(true);
    setValue(valueAtX(eventX(event)));
    event->accept();
}

void ClickableProgressSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (!isSliderDown() || !event->buttons().testFlag(Qt::LeftButton)) {
        QSlider::mouseMoveEvent(event);
        return;
    }
    setValue(valueAtX(eventX(event)));
    event->accept();
}

void ClickableProgressSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (event->button() != Qt::LeftButton || !isSliderDown()) {
        QSlider::mouseReleaseEvent(event);
        return;
    }
    // The value first: the seek bar seeks on the release signal and must see where it was let go.
    setValue(valueAtX(eventX(event)));
    setSliderDown(false);
    event->accept();
}
