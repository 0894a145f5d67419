#include "pair_window_actions.h"

#include "full_screen_controls.h"

#include <QWidget>
#include <QWindow>

PairWindowActions::PairWindowActions(QWidget *control, QWindow *video,
                                     FullScreenControls *fullScreen)
    : QObject(control), m_control(control), m_video(video), m_fullScreen(fullScreen)
{}

bool PairWindowActions::videoFullScreen() const
{
    return m_video && m_video->windowStates().testFlag(Qt::WindowFullScreen);
}

void PairWindowActions::toggleFullScreen()
{
    if (!m_video || !m_control)
        return;
    if (videoFullScreen()) {
        if (m_fullScreen)
            m_fullScreen->leave();
        m_video->showNormal();
        showControls();
        m_control->setFocus();
    } else {
        m_video->showFullScreen();
        m_control->hide();
        if (m_fullScreen)
            m_fullScreen->enter();
    }
}

void PairWindowActions::leaveFullScreen()
{
    if (videoFullScreen())
        toggleFullScreen();
}

void PairWindowActions::showControls()
{
    if (!m_control)
        return;
    m_control->show();
    m_control->raise();
    m_control->activateWindow();
}

void PairWindowActions::raiseBoth()
{
    if (m_video) {
        if (m_video->windowStates().testFlag(Qt::WindowMinimized))
            m_video->setWindowStates(Qt::WindowNoState);
        m_video->show();
        m_video->raise();
    }
    if (!m_control)
        return;
    if (m_control->isMinimized())
        m_control->showNormal();
    else if (!videoFullScreen())
        m_control->show();
    m_control->raise();
    m_control->activateWindow();
}

void PairWindowActions::closeBoth()
{
    if (m_video)
        m_video->close();
    if (m_control)
        m_control->close();
}
