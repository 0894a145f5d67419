#include "overlay_message.h"

#include "overlay_placement.h"

#include <QLabel>
#include <QTimer>
#include <QWindow>

#include <algorithm>

OverlayMessage::~OverlayMessage()
{
    if (m_timer)
        m_timer->stop();
    if (m_label) {
        m_label->hide();
        delete m_label;
    }
}

void OverlayMessage::show(const QString &text)
{
    if (!m_label) {
        m_label = new QLabel;
        m_label->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        m_label->setAttribute(Qt::WA_TranslucentBackground);
        m_label->setStyleSheet(QStringLiteral(
            "QLabel { color: yellow; background: rgba(0,0,0,160); padding: 8px 14px; "
            "font-size: 24px; border-radius: 8px; }"));
        m_label->setAlignment(Qt::AlignCenter);
        // Kept with its window: a window manager stacks a full-screen window above every
        // ordinary one, even those asking to stay on top, but keeps the window's own transients
        // above it. Shown without taking the keys from it.
        m_label->setAttribute(Qt::WA_ShowWithoutActivating);
        m_label->winId();
        if (QWindow *handle = m_label->windowHandle())
            handle->setTransientParent(m_window);
    }
    if (!m_timer) {
        m_timer = new QTimer(m_window);
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_label, [this] {
            m_label->hide();
            if (m_changed)
                m_changed();
        });
    }
    m_label->setText(text);
    // Wrapped at word ends to the window's width, never wider than the window.
    m_label->setWordWrap(false);
    m_label->setMinimumWidth(0);
    m_label->setMaximumWidth(QWIDGETSIZE_MAX);
    const int room = std::max(80, m_window->width() - 2 * kSideMargin);
    if (m_label->sizeHint().width() > room) {
        m_label->setWordWrap(true);
        m_label->setFixedWidth(room);
    }
    m_label->adjustSize();
    place();
    m_label->show();
    m_label->raise();
    m_timer->start(1500);
    if (m_changed)
        m_changed();
}

bool OverlayMessage::isShown() const
{
    return m_label && m_label->isVisible();
}

void OverlayMessage::keepClearOf(const QList<QRect> &areas)
{
    if (areas == m_keepClear)
        return;
    m_keepClear = areas;
    if (isShown())
        place();
}

void OverlayMessage::place()
{
    // Near the top edge: subtitles mostly sit at the bottom, and so do the controls over a
    // full-screen or maximised picture. A sign at the top pushes the message below it.
    const QPoint local = overlayMessagePlace(m_window->size(), m_label->size(), m_keepClear,
                                             kEdgeDistance, kSubtitleGap);
    m_label->move(m_window->mapToGlobal(local));
}
