#pragma once

#include <QSlider>

// The horizontal slider used as seek bar and volume bar: a left click jumps straight to the
// clicked point and a drag follows the pointer, instead of paging towards it. It is created
// disabled; while disabled every mouse event goes on to the parent.
class ClickableProgressSlider : public QSlider {
public:
    explicit ClickableProgressSlider(QWidget *parent = nullptr);

    // The value under a horizontal position in the slider's own coordinates, measured along the
    // groove as the style lays it out (the handle's centre sits on the value). The minimum when
    // the groove is too short to hold the handle.
    int valueAtX(int x) const;

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
};
