#pragma once

#include <QPointer>
#include <QString>

class QLabel;
class QTimer;
class QWindow;

// A short message centred near the bottom edge of a window for 1.5 seconds. The label is a
// frameless tool window of its own, as a QWindow cannot hold widgets.
class OverlayMessage {
public:
    explicit OverlayMessage(QWindow *window) : m_window(window) {}
    ~OverlayMessage();

    OverlayMessage(const OverlayMessage &) = delete;
    OverlayMessage &operator=(const OverlayMessage &) = delete;

    void show(const QString &text);
    QLabel *label() const { return m_label; }

private:
    QWindow *m_window;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
};
