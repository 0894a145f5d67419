#pragma once

#include <QObject>
#include <QPointer>

class PlaybackModel;
class PlayerCommands;
class QLabel;
class QSlider;

// The seek bar and the two times beside it: they follow the model's position on each tick the
// owner gives (every 500 ms), leave the bar alone while the user holds it, show a seek's target
// at once (before the engine lands there), and seek where the bar is let go. GUI thread only.
class ProgressDisplay : public QObject {
    Q_OBJECT

public:
    ProgressDisplay(QSlider *bar, QLabel *time, QLabel *duration, PlaybackModel *playback,
                    PlayerCommands *commands, QObject *parent);

    // The owner's tick: the model's cached position and duration, never the engine's.
    void refresh();
    // Nothing plays any more (a failed open): zero, and nothing to seek in.
    void reset();
    // What played was closed (by the phone): zero until the next file reports.
    void clear();

    bool holding() const { return m_holding; }

private:
    void show(double position, double duration);

    QPointer<QSlider> m_bar;
    QPointer<QLabel> m_time;
    QPointer<QLabel> m_duration;
    QPointer<PlaybackModel> m_playback;
    QPointer<PlayerCommands> m_commands;
    // The user holds the bar.
    bool m_holding = false;
};
