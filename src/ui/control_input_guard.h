#pragma once

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

// Keeps the control window's buttons, selectors and sliders from taking the keyboard: a click
// on one leaves the keys with the window, so Space, the arrows and Escape act on playback rather
// than on the control last clicked. The wheel over any of them changes the volume instead of
// the control (a selector would otherwise switch the stream quality under the pointer).
class ControlInputGuard : public QObject {
    Q_OBJECT

public:
    ControlInputGuard(QWidget *window, std::function<void(int angleDelta)> onWheel);

    // Guards every button, selector and slider inside the window at this moment.
    void guardControlsOf(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_window;
    std::function<void(int)> m_onWheel;
};
