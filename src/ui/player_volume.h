#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class MpvVideoWindow;
class PlaybackModel;
class QLabel;
class QSlider;

// The volume as the user sets it: the slider shows the model's level (0..100), which mute
// leaves alone, so unmuting returns to it. Keys, the wheel and mute announce the result in the
// video window's overlay; any change of the level ends a mute. The level and mute are
// remembered for the next start; a level set elsewhere (the desktop's media controls) moves
// the slider.
class PlayerVolume : public QObject {
    Q_OBJECT

public:
    // The model gets the level; the video window's overlay shows the announcements.
    PlayerVolume(QSlider *slider, QLabel *icon, PlaybackModel *playback, MpvVideoWindow *video,
                 QObject *parent);

    // Sets the level (0..100) without announcing it; also ends a mute.
    void setLevel(int level);
    // The level plus delta, kept within 0..100, announced in the overlay.
    void step(int delta);
    // One wheel event's turn, in eighths of a degree as Qt reports it: every notch (120) is a
    // step of 5, partial turns of fine-grained wheels add up.
    void wheel(int angleDelta);
    void toggleMute();
    bool isMuted() const;
    // The stored level and mute, when there are any (at start).
    void restore();

    // "Volume: 50", or "Volume: muted".
    static QString text(int level, bool muted);

private:
    void showState();
    void announce();

    QPointer<QSlider> m_slider;
    QPointer<QLabel> m_icon;
    QPointer<PlaybackModel> m_playback;
    QPointer<MpvVideoWindow> m_video;
    int m_wheelRemainder = 0;
};
