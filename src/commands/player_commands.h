#pragma once

#include "action_table.h"
#include "command_source.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class PlaybackModel;
class StereoController;

// Performs every action of the table, whoever asked: it drives the playback model, works out
// seek targets and volume steps once, and says the result in the overlay (announced). An action
// that cannot be done now (nothing open, a seek past the end, a track that is gone) is one
// sentence there, the same for every source; nothing is dropped silently.
//
// The 3D actions ask the 3D controller. What belongs to the windows (full screen, dialogs, the
// statistics, the base advance) is done through the hooks its owner sets; an unset hook refuses.
// It writes no settings: the stores follow the model and the 3D controller. GUI thread only.
class PlayerCommands : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<void()> toggleFullScreen;
        std::function<void()> leaveFullScreen;
        std::function<void()> showControls;
        std::function<void()> showAbout;
        std::function<void()> showShortcuts;
        std::function<void()> showSettings;
        std::function<void()> toggleStatistics;
        // Quits as closing the window does.
        std::function<void()> quit;
        // Saves the picture as shown; the hook says the result (or why not).
        std::function<void()> screenshot;
        // The file dialog for a subtitle file (only asked while a video is open).
        std::function<void()> chooseSubtitleFile;
        std::function<void()> showDisplayCheck;
        // Opens a video of the folder (next, previous).
        std::function<void(const QString &path)> openFile;
        // Applies and keeps the base advance, already within 0..15.
        std::function<void(int advance)> setBaseAdvance;
    };

    // Without a model every playback action is refused, without a 3D controller every 3D one;
    // the window actions still work.
    explicit PlayerCommands(PlaybackModel *playback, StereoController *stereo = nullptr,
                            QObject *parent = nullptr);

    void setHooks(Hooks hooks);

    // Performs the action; the argument is what the table says the action takes (seconds, a
    // level, a track id, a mode). False when it could not be done (the overlay said why).
    bool perform(PlayerAction action, CommandSource source, double argument = 0.0);

    // For the desktop's media controls: whether next and previous would do something now.
    bool canStep(int step) const;

    // Announces a sentence in the overlay, as an action's result does.
    void announce(const QString &text);
    // The same for a sentence about the media that opens (its 3D mode): said only while it is
    // loaded or still opening, never over the sentence of an open that failed.
    void announceAboutMedia(const QString &text);

signals:
    void announced(const QString &text);
    // A seek was asked for: the progress display can show the target before the engine lands.
    void seekStarted(double target, double duration);

private:
    bool refuse(const QString &sentence);
    bool needsMedia() const;
    bool seekBy(double delta, CommandSource source);
    bool seekTo(double target, CommandSource source);
    bool seekToEnd(bool end, CommandSource source);
    bool stepFrame(bool forward);
    bool changeSpeed(double step);
    bool changeDelay(bool subtitles, double step);
    bool setVolume(int level, CommandSource source);
    bool toggleMute(CommandSource source);
    bool stepFile(int step);
    bool selectTrack(const QString &type, int id);
    bool cycleTrack(const QString &type);
    bool setBaseAdvance(int advance, CommandSource source);
    bool performStereo(PlayerAction action, int value, CommandSource source);
    bool runHook(const std::function<void()> &hook);
    void announceDone(CommandSource source, const QString &text);

    QPointer<PlaybackModel> m_playback;
    QPointer<StereoController> m_stereo;
    Hooks m_hooks;
};
