#include "window_pairing.h"

#include <QMouseEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kGap = 8;

bool isFullScreen(const QWindow *window)
{
    return window->windowStates().testFlag(Qt::WindowFullScreen);
}

} // namespace

WindowPairing::WindowPairing(QWidget *control, QWindow *video)
    : QObject(control), m_control(control), m_video(video)
{}

bool WindowPairing::handleDragHandleEvent(QWidget *handle, QEvent *event)
{
    if (!m_control || !handle)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() != Qt::LeftButton)
            return false;
        m_dragOffset = mouse->globalPosition().toPoint() - m_control->frameGeometry().topLeft();
        handle->grabMouse();
        handle->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (!mouse->buttons().testFlag(Qt::LeftButton))
            return true;
        const QPoint topLeft = mouse->globalPosition().toPoint() - m_dragOffset;
        m_control->move(topLeft);
        // Always re-docked above, left edges aligned, wherever the video window was before.
        if (m_video)
            m_video->setPosition(topLeft.x(), topLeft.y() - m_video->height() - kGap);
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

void WindowPairing::raisePartner(bool controlWasActivated)
{
    if (!m_control || !m_video || m_raising)
        return;
    m_raising = true;
    QTimer::singleShot(0, this, [this] { m_raising = false; });
    QWindow *video = m_video;
    QWidget *control = m_control;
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
