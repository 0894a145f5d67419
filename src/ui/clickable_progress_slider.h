#pragma once

#include <QSlider>

// The horizontal slider used as seek bar and volume bar; it is created disabled.
// Jumping to the clicked point comes with the seek bar's mouse handling.
class ClickableProgressSlider : public QSlider {
public:
    explicit ClickableProgressSlider(QWidget *parent = nullptr);
};
