#pragma once

#include <QObject>

#include <functional>

class ClickableProgressSlider;

// Shows, over the seek bar, the time the pointer is on: where a click would seek to.
class SeekTimeTip : public QObject {
    Q_OBJECT

public:
    // duration gives the loaded medium's length in seconds (0 when there is none).
    SeekTimeTip(ClickableProgressSlider *slider, std::function<double()> duration);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ClickableProgressSlider *m_slider;
    std::function<double()> m_duration;
};
