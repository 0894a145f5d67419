#include "pair_follower.h"

#include "window_placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr int kGap = 8;
// Long enough for a loaded window manager to report a move, short enough that a user who
// grabs the other window right after does not notice.
constexpr qint64 kSettleMs = 500;

bool settling(const QElapsedTimer &since)
{
    return since.isValid() && since.elapsed() < kSettleMs;
}

} // namespace

PairFollower::PairFollower(QWidget *control, QWindow *video)
    : QObject(control), m_control(control), m_video(video)
{
    if (!control || !video)
        return;
    control->installEventFilter(this);
    video->installEventFilter(this);
    connect(video, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        // Back from full screen: the video window returns to its place, the control window
        // (moved for full screen) docks under it again.
        if (m_started && state != Qt::WindowFullScreen && state != Qt::WindowMinimized)
            QTimer::singleShot(0, this, [this] {
                if (!paused())
                    dockBelowVideo();
            });
    });
}

void PairFollower::start()
{
    if (!m_control || !m_video)
        return;
    m_offset = m_control->pos() - m_video->position();
    m_started = true;
    // The placement's own moves are still to be reported.
    m_controlSettling.start();
    m_videoSettling.start();
}

void PairFollower::useDockedRelation()
{
    if (m_video)
        m_offset = QPoint(0, m_video->height() + kGap);
}

bool PairFollower::paused() const
{
    return !m_started || !m_control || !m_video ||
           m_video->windowStates().testAnyFlags(Qt::WindowFullScreen | Qt::WindowMinimized) ||
           !m_video->isVisible();
}

bool PairFollower::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move) {
        if (watched == m_video)
            videoMoved();
        else if (watched == m_control)
            controlMoved();
    } else if (event->type() == QEvent::Resize && watched == m_video && !paused()) {
        dockBelowVideo();
    }
    return QObject::eventFilter(watched, event);
}

void PairFollower::videoMoved()
{
    if (paused() || settling(m_videoSettling))
        return;
    const QPoint target = m_video->position() + m_offset;
    if (m_control->pos() != target)
        moveControl(target);
}

void PairFollower::controlMoved()
{
    if (paused() || settling(m_controlSettling) || !m_control->isVisible())
        return;
    const QPoint target = m_control->pos() - m_offset;
    if (m_video->position() != target)
        moveVideo(target);
}

void PairFollower::dockBelowVideo()
{
    m_control->resize(m_video->width(), m_control->height());
    QPoint docked(m_video->x(), m_video->y() + m_video->height() + kGap);
    // A maximised video window leaves no room below: the control window then covers its bottom.
    if (const QScreen *screen = m_video->screen())
        docked = clampToArea(docked, m_control->size(), screen->availableGeometry());
    m_offset = docked - m_video->position();
    if (m_control->pos() != docked)
        moveControl(docked);
    if (m_control->frameGeometry().intersects(m_video->frameGeometry()))
        m_control->raise();
}

void PairFollower::moveControl(const QPoint &topLeft)
{
    m_controlSettling.start();
    m_control->move(topLeft);
}

void PairFollower::moveVideo(const QPoint &topLeft)
{
    m_videoSettling.start();
    m_video->setPosition(topLeft);
}
