#include "window_pairing.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kGap = 8;
const char kPairSyncActive[] = "vt_pair_sync_active";

bool isFullScreen(const QWindow *window)
{
    return window->windowStates().testFlag(Qt::WindowFullScreen);
}

} // namespace

bool handleDragHandleEvent(QWidget *control, QWidget *handle, QWindow *video, QEvent *event,
                           QPoint &dragOffset)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        dragOffset = mouse->globalPosition().toPoint() - control->frameGeometry().topLeft();
        handle->grabMouse();
        handle->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            return true;
        const QPoint topLeft = mouse->globalPosition().toPoint() - dragOffset;
        control->move(topLeft);
        // Always re-docked above, left edges aligned, wherever the video window was before.
        if (video)
            video->setPosition(topLeft.x(), topLeft.y() - video->height() - kGap);
        return true;
    }
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        handle->releaseMouse();
        handle->setCursor(Qt::OpenHandCursor);
        return true;
    }
    default:
        return false;
    }
}

void raisePartnerWindow(QWidget *control, QWindow *video, bool controlWasActivated)
{
    if (!control || !video || control->property(kPairSyncActive).toBool())
        return;
    control->setProperty(kPairSyncActive, true);
    QTimer::singleShot(0, control, [control] { control->setProperty(kPairSyncActive, false); });
    if (isFullScreen(video))
        return;
    if (controlWasActivated) {
        // A video window that start-up has not shown yet (no native window) is not ours to show:
        // it has no size or place of its own until then.
        if (!video->handle()) {
            video->raise();
            return;
        }
        if (video->windowStates().testFlag(Qt::WindowMinimized))
            video->showNormal();
        if (!video->isVisible())
            video->show();
        video->raise();
    } else {
        if (control->isMinimized())
            control->showNormal();
        if (control->isHidden())
            control->show();
        control->raise();
    }
}
