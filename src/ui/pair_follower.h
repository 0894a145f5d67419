#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;
class QWindow;

// Keeps the control window and the video window together however either is moved: by the
// window manager (title bar, keyboard, another program), not only by the drag handle. A move
// of one moves the other by the same amount, so their relative place stays what the placement
// gave; a resize of the video window (maximising and restoring included) gives the control
// window the video window's width and docks it 8 px below, kept on the screen.
//
// Each move it makes is followed by the window manager's own reports of that window, some of
// them stale; for a short while after moving a window the follower takes none of that window's
// moves as the user's. So the pair cannot bounce moves back and forth, and a window manager that
// refuses or alters a move leaves the pair as it is rather than starting a tug of war.
// Full screen is left alone: the video window's own place is the screen then.
class PairFollower : public QObject {
    Q_OBJECT

public:
    PairFollower(QWidget *control, QWindow *video);

    // From now on, keeps the relation the two windows have now.
    void start();
    // The video window docked directly above the control window, as dragging places it.
    void useDockedRelation();
    // Where the control window sits relative to the video window (top-left to top-left).
    QPoint relation() const { return m_offset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool paused() const;
    void videoMoved();
    void controlMoved();
    void dockBelowVideo();
    void moveControl(const QPoint &topLeft);
    void moveVideo(const QPoint &topLeft);

    QPointer<QWidget> m_control;
    QPointer<QWindow> m_video;
    QPoint m_offset;
    bool m_started = false;
    // Since when each window is settling into the place the follower gave it.
    QElapsedTimer m_controlSettling;
    QElapsedTimer m_videoSettling;
};
