#pragma once

class QEvent;
class QPoint;
class QWidget;
class QWindow;

// The control window and the video window as one pair: dragged together by the control window's
// drag handle, and brought forward together (their places: PairFollower). The video window may
// be null.

// Handles an event on the drag handle: a left press starts a drag (the handle grabs the mouse),
// moves with the left button held move the control window and re-dock the video window above
// it, the left release ends it. True when the event was used and must go no further.
bool handleDragHandleEvent(QWidget *control, QWidget *handle, QWindow *video, QEvent *event,
                           QPoint &dragOffset);

// After one of the pair became the active window, shows and raises the other (unless the video
// window is full screen). The control window's "vt_pair_sync_active" property is set until the
// event loop next runs, so the partner's own activation does not bounce back.
void raisePartnerWindow(QWidget *control, QWindow *video, bool controlWasActivated);
