#pragma once

#include "window_placement.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <optional>

class QScreen;
class QWidget;
class QWindow;

// The one place that decides where the control window sits relative to the video window, and
// keeps the pair together however either is moved: by the window manager (title bar, keyboard,
// another program), not only by the drag handle. The rule (controlPlaceFor) runs at start, after
// the video window is moved, resized, maximised or restored, leaves full screen, and when either
// window changes screens or a screen changes its size or scale. A move of the control window by
// someone else moves the video window by the same amount.
//
// Each move it makes is followed by the window manager's own reports of that window, some of
// them stale; for a short while after moving a window the follower takes none of that window's
// moves as the user's. So the pair cannot bounce moves back and forth, and a window manager that
// refuses or alters a move leaves the pair as it is rather than starting a tug of war.
// Full screen is left alone: the video window's own place is the screen then.
//
// What is remembered is the video window's normal place in logical pixels with the screen it
// was on; the control window's place always follows from the rule.
class PairFollower : public QObject {
    Q_OBJECT

public:
    PairFollower(QWidget *control, QWindow *video);

    // Puts the pair at its remembered place when that still holds on today's screens, else at
    // the default place, and from then on keeps it together.
    void start(const StoredPairPlace &stored, const std::optional<QPoint> &legacyVideoPos);
    // Where the video window was left, when that place still holds on today's screens (before the
    // window is shown: its title bar taken as the usual one).
    static std::optional<QRect> rememberedVideoPlace(const StoredPairPlace &stored);
    // Where the start puts a video window of this size when nothing is remembered, worked out
    // before either window is shown (the usual title bar and control window taken), so that the
    // window shows there once.
    static QRect defaultVideoPlaceNow(const QWindow *video, const QSize &size);
    // Where the rule puts the control window for the video window as it is now.
    static QRect controlPlaceNow(const QWidget *control, const QWindow *video);
    // The remembered form of the pair's place now (its normal place when maximised).
    StoredPairPlace storedPlace() const;
    // Whether the start has placed the pair (it waits until both windows are on the screen).
    bool started() const { return m_started; }
    // The video window docked directly above the control window, as dragging places it.
    void useDockedRelation();
    // Where the control window sits relative to the video window (top-left to top-left).
    QPoint relation() const { return m_offset; }
    // Whether the rule found no room beside the picture (maximised): the control window then
    // belongs over the picture's bottom, and only while wanted (FullScreenControls).
    bool overPicture() const { return m_overPicture; }
    // Applies the rule now.
    void reapply();

signals:
    // over: no room beside the picture, place is where the control window goes over it; sent
    // again when that place changes. Not over: the control window is beside the picture again.
    void overPictureChanged(bool over, const QPoint &place);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool paused() const;
    void videoMoved();
    void controlMoved();
    void applyRule();
    void queueRule();
    void watchScreen(QScreen *screen);
    void noteNormalGeometry();
    void moveControl(const QPoint &topLeft);
    void moveVideo(const QPoint &topLeft);
    bool bothOnScreen() const;
    void runDeferredStart();

    QPointer<QWidget> m_control;
    QPointer<QWindow> m_video;
    QPoint m_offset;
    bool m_started = false;
    bool m_ruleQueued = false;
    bool m_overPicture = false;
    // The video window's last picture rectangle while it was neither maximised nor full screen.
    QRect m_normalGeometry;
    // Since when each window is settling into the place the follower gave it.
    QElapsedTimer m_controlSettling;
    QElapsedTimer m_videoSettling;
    // The start waiting for both windows to be on the screen, and whether it already waited.
    struct DeferredStart {
        StoredPairPlace stored;
        std::optional<QPoint> legacyVideoPos;
    };
    std::optional<DeferredStart> m_deferredStart;
    bool m_startWaited = false;
};
