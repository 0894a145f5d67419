#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QEvent;
class QWidget;
class QWindow;

// The control window and the video window as one pair: dragged together by the control window's
// drag handle, and brought forward together (their places: PairFollower). The video window may
// be null. A child of the control window.
class WindowPairing : public QObject {
    Q_OBJECT

public:
    WindowPairing(QWidget *control, QWindow *video);

    // Handles an event on the drag handle: a left press starts a drag (the handle grabs the
    // mouse), moves with the left button held move the control window and re-dock the video
    // window above it, the left release ends it. True when the event was used and must go no
    // further.
    bool handleDragHandleEvent(QWidget *handle, QEvent *event);

    // After one of the pair became the active window, shows and raises the other (unless the
    // video window is full screen). Until the event loop next runs, raisingPartner() is true and
    // a further call does nothing, so the partner's own activation does not bounce back.
    void raisePartner(bool controlWasActivated);
    bool raisingPartner() const { return m_raising; }

private:
    QPointer<QWidget> m_control;
    QPointer<QWindow> m_video;
    // Where the drag handle was taken, relative to the control window's frame.
    QPoint m_dragOffset;
    bool m_raising = false;
};
