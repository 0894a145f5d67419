#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class PlaybackModel;
class ScreenSaverInhibitor;

// Holds the screen saver off exactly while the model plays a video: asked for when playback
// starts, given back on pause, stop, the end of the file and when this object goes (the
// player's exit). A paused or stopped player holds nothing.
class PlaybackInhibit : public QObject {
    Q_OBJECT

public:
    PlaybackInhibit(PlaybackModel *playback, std::unique_ptr<ScreenSaverInhibitor> inhibitor,
                    QObject *parent);
    ~PlaybackInhibit() override;

    bool isInhibited() const;

private:
    void follow();

    QPointer<PlaybackModel> m_playback;
    std::unique_ptr<ScreenSaverInhibitor> m_inhibitor;
};
