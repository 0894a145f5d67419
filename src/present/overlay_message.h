#pragma once

#include <QList>
#include <QPointer>
#include <QRect>
#include <QString>

#include <functional>

class QLabel;
class QTimer;
class QWindow;

// A short message centred near the top edge of a window for 1.5 seconds, clear of subtitles
// (lower down when a sign sits at the top). The
// label is a frameless tool window of its own, as a QWindow cannot hold widgets. changed runs
// whenever the message appears or leaves, so the window can present the picture it covers or
// uncovers.
class OverlayMessage {
public:
    explicit OverlayMessage(QWindow *window, std::function<void()> changed = {})
        : m_window(window), m_changed(std::move(changed))
    {}
    ~OverlayMessage();

    OverlayMessage(const OverlayMessage &) = delete;
    OverlayMessage &operator=(const OverlayMessage &) = delete;

    void show(const QString &text);
    QLabel *label() const { return m_label; }
    bool isShown() const;
    // What the message must not cover (the subtitles on screen, in the window's coordinates);
    // a message on screen moves at once when they change.
    void keepClearOf(const QList<QRect> &areas);
    const QList<QRect> &keptClear() const { return m_keepClear; }
    // Between the window's top edge and the message.
    static constexpr int kEdgeDistance = 40;
    // Kept free on either side of a long message.
    static constexpr int kSideMargin = 16;
    // Kept between the message and the subtitles.
    static constexpr int kSubtitleGap = 8;

private:
    void place();

    QWindow *m_window;
    QList<QRect> m_keepClear;
    std::function<void()> m_changed;
    QLabel *m_label = nullptr;
    QTimer *m_timer = nullptr;
};
