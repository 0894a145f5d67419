#pragma once

#include <QObject>
#include <QPointer>

class FullScreenControls;
class QWidget;
class QWindow;

// What the commands ask of the two windows together: the picture full screen with the control
// window hidden (shown over the picture while the pointer moves there) and back to the pair, the
// control window brought forward, both brought back from minimised or hidden, and both closed.
// The video window and the full-screen controls may be null; then only the control window is
// served.
class PairWindowActions : public QObject {
    Q_OBJECT

public:
    PairWindowActions(QWidget *control, QWindow *video, FullScreenControls *fullScreen);

    bool videoFullScreen() const;
    void toggleFullScreen();
    // Nothing when the picture is not full screen.
    void leaveFullScreen();
    // The control window shown, raised and active (Escape over the windowed picture).
    void showControls();
    // Both windows from minimised or hidden (another program asked); a full-screen picture keeps
    // the control window hidden.
    void raiseBoth();
    // As the control window's own close: the places and settings are written on the way out.
    void closeBoth();

private:
    QPointer<QWidget> m_control;
    QPointer<QWindow> m_video;
    QPointer<FullScreenControls> m_fullScreen;
};
