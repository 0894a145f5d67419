#include "control_input_guard.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

ControlInputGuard::ControlInputGuard(QWidget *window, std::function<void(int)> onWheel)
    : QObject(window), m_window(window), m_onWheel(std::move(onWheel))
{}

void ControlInputGuard::guardControlsOf(QWidget *window)
{
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(widget) && !qobject_cast<QComboBox *>(widget) &&
            !qobject_cast<QAbstractSlider *>(widget))
            continue;
        widget->setFocusPolicy(Qt::NoFocus);
        widget->installEventFilter(this);
    }
}

bool ControlInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // A click on a control also ends typing in the URL field.
        if (m_window && !m_window->hasFocus())
            m_window->setFocus(Qt::MouseFocusReason);
        break;
    case QEvent::Wheel: {
        const QPoint turn = static_cast<QWheelEvent *>(event)->angleDelta();
        if (m_onWheel)
            m_onWheel(turn.y() != 0 ? turn.y() : turn.x());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
