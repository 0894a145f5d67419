#include "clickable_progress_slider.h"

ClickableProgressSlider::ClickableProgressSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setEnabled(false);
}
