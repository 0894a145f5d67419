#pragma once

#include "folder_playlist.h"
#include "media_start.h"
#include "media_tracks.h"
#include "picture_params.h"
#include "player_status.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class MpvEngine;
class ViewPairing;
class ResumeStore;
class QTimer;

// What plays: one libmpv engine and the state of the media in it (the input, its title, pause,
// position, duration, volume). The control window, the phone's commands and reports and the
// desktop's media interface read and drive it; the video window only presents what it decodes.
//
// The model owns the engine from construction on; the video window owns the engine's render
// context and says when it exists (setVideoOutputReady), since libmpv's own video output renders
// only through it. Before that nothing is opened. GL-free; GUI thread only, except the wakeup
// callback, which only queues processEngineEvents.
class PlaybackModel : public QObject {
    Q_OBJECT

public:
    explicit PlaybackModel(QObject *parent = nullptr);
    // Tells the presenter first (engineClosing), so it can free its render context while the
    // engine still exists.
    ~PlaybackModel() override;

    // The engine for the presenter; null when libmpv refused to start.
    MpvEngine *engine() const { return m_engine.get(); }
    // The presenter's render context exists (true) or is about to go (false).
    void setVideoOutputReady(bool ready);
    // An engine with somewhere to render: media can be opened.
    bool engineReady() const { return m_engine && m_outputReady; }

    // Opens a path or URL: yt-dlp format for the quality, "loadfile" (at the start's position,
    // else a local file's resume place), then pause as the start says. Nothing without a ready
    // engine.
    void loadMedia(const QString &text, const MediaStart &start = {});
    // Shows two video tracks of the file as one picture, the left one's beside the right one's
    // (the engine's lavfi-complex, so each keeps its full size); audio and subtitles stay as
    // they are. 0, 0 (and every next load) shows the file's own track again.
    void pairVideoTracks(int leftTrack, int rightTrack);
    // The engine decodes every view of a two-view (MV-HEVC) stream (its FFmpeg is 7.1 or later).
    bool engineDecodesViews() const { return m_engineDecodesViews; }
    // Shows both views of the loaded file's two-view stream side by side, left view first
    // (view_pairing.h); every next load shows the file's own picture again. seekKeepsViews: the
    // container carries the second view's parameter sets. viewsShown says which picture shows.
    void pairViews(int leftView, int rightView, bool seekKeepsViews);
    // Both views of a paired file show (false: its base view alone, in 2D).
    bool viewsBothShown() const;
    // The presenter has a newly decoded picture of the engine (decoding errors right after a
    // seek do not count against a pair of views).
    void videoFrameShown() { ++m_framesSinceRestart; }
    // The start asked of the load that is still opening; none once it has opened or failed.
    std::optional<MediaStart> openingStart() const;
    // "audio" or a positive picture height; anything else is "720". Kept for the next load.
    void setStreamQuality(const QString &quality);
    QString streamQuality() const { return m_streamQuality; }
    void resume();
    void pause();
    void togglePause();
    void stop();
    void seekTo(double seconds);
    // One frame forward or back; the engine pauses there.
    void stepFrame(bool forward);
    // The playing speed, kept within kSlowest..kFastest (anything else, a speed of 0 or not a
    // number, is the nearest sound value: 1 for what is not a number). Returns what was set.
    static constexpr double kSlowest = 0.25;
    static constexpr double kFastest = 4.0;
    double setSpeed(double speed);
    double speed() const { return m_speed; }
    // The subtitles' and the sound's delay in seconds (positive: later), kept within
    // ±kLongestDelay. Returns what was set.
    static constexpr double kLongestDelay = 600.0;
    double setSubtitleDelay(double seconds);
    double subtitleDelay() const { return m_subtitleDelay; }
    double setAudioDelay(double seconds);
    double audioDelay() const { return m_audioDelay; }
    // The engine's state as its last events told it, kept here: the GUI thread renders the
    // picture, and libmpv's core may be waiting for that render (as it does for the first
    // frame of a file), so a call that waited for the core from here would hold both until the
    // engine gives up on the frame (0.2 s).
    // Seconds; 0 when the engine cannot say. A seek still under way counts as done.
    double position() const;
    double duration() const;
    // True when the engine cannot say.
    bool isPaused() const;
    // Neither paused nor idle.
    bool isPlaying() const;
    // The loaded file has a video track selected (not sound alone), from its track list.
    bool hasVideo() const;
    // The last status sent with statusChanged, for a receiver that came later; empty text when
    // there was none.
    PlayerStatus status() const { return m_status; }
    QString statusText() const { return m_statusText; }
    // The user's level 0..100, sent to the engine on a square-root curve (25 gives 50). The
    // engine keeps its own start volume until the first level is set.
    void setVolume(int volume);
    int volume() const { return m_volume; }
    // Mute leaves the level alone, so unmuting returns to it.
    void setMuted(bool muted);
    bool isMuted() const { return m_muted; }
    // The engine's title of what plays ("media-title"), as it last reported it; empty for none.
    QString mediaTitle() const { return m_mediaTitle; }
    // Frames the engine dropped in the current file, at its output and in its decoder.
    qint64 droppedFrames() const { return m_outputDrops + m_decoderDrops; }
    // The engine's own volume property as it last reported it (0 without an engine).
    double engineVolume() const { return m_engine ? m_engineVolume : 0.0; }
    // The languages the engine picks a file's audio and subtitle tracks by, best first (codes
    // as "en", "eng", "pt-BR", already checked: see language_codes.h); empty: the file's own
    // default tracks. The engine chooses tracks as a file opens, so this holds from the next
    // file on.
    void setPreferredLanguages(const QStringList &audio, const QStringList &subtitles);
    // Decoding on the graphics card where the engine finds a safe way to ("auto-safe"), or
    // never ("no"). Holds at once: the engine starts the decoder of what plays anew.
    void setHardwareDecoding(bool enabled);
    // The yt-dlp the engine runs for online addresses (empty: the engine's own search), and the
    // options it passes through to yt-dlp (an empty value removes one).
    void setYtDlpPath(const QString &path);
    void setYtDlpOption(const QString &name, const QString &value);
    // An engine property as text ("mpv-version", "options/script-opts"); empty without one.
    // Asks the engine and waits for it: not for what plays (see isPaused).
    QString engineProperty(const char *name) const;
    // How many times the model has waited for the engine so far (engineProperty and the like).
    int synchronousEngineReads() const;

    // From the engine's file-loaded event until its end of file or stop.
    bool mediaLoaded() const { return m_mediaLoaded; }
    // The loaded file has played to its end and stays there (stopped, as the window shows it).
    bool atEnd() const { return m_mediaLoaded && m_endReached; }
    // From a load (or the engine starting the next file) until the file has loaded or failed.
    bool isOpening() const { return m_opening; }
    // The text last given to loadMedia, and whether it named a local file.
    QString lastInput() const { return m_lastInput; }
    bool lastInputIsLocal() const { return m_lastInputIsLocal; }
    // An open that never reached the engine (the file is not there), said the way the engine's
    // failures are: the Failed status with the sentence, and the picture shows it.
    void failOpening(const QString &sentence);
    // Forgets the last input (the phone closed the player).
    void clearLastInput();
    // The title of the media now playing, as the phone sent it or the engine reported it; empty
    // for none. Shown instead of the engine's title once the file has loaded.
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    // What the window names the loaded media by: the title above, else the engine's media
    // title, else the input's file name; empty while nothing is loaded.
    QString displayName() const;
    // Counts loads and stops: a late answer for an older one can tell it is stale.
    quint64 loadCount() const { return m_loadCount; }

    // The loaded file's audio, subtitle and video tracks.
    const QList<MediaTrack> &tracks() const { return m_tracks; }
    // Selects a track of "audio" or "sub" by its id; 0 is none. Returns the label the overlay
    // shows ("Audio: 2: eng", "Subtitles: off").
    QString selectTrack(const QString &type, int id);
    // The next audio track, or the next subtitle track through none.
    QString cycleTrack(const QString &type);
    // Adds and selects an external subtitle file: subtitleLoaded once the engine has it, a
    // notice when it cannot read it. Playback goes on either way. False when nothing plays.
    bool loadSubtitle(const QString &path);

    // What the presenting pass needs of the engine's picture.
    const PictureParams &pictureParams() const { return m_picture; }

    // The other videos of the local file's folder, in name order.
    const FolderPlaylist &playlist() const { return m_playlist; }

    // Where files were left: the model resumes local files there and keeps their places while
    // they play, when they are left and when it goes. None: nothing is resumed.
    void setResumeStore(std::unique_ptr<ResumeStore> store);
    ResumeStore *resumeStore() const { return m_resume.get(); }
    // Keeps the present place of the loaded local file now.
    void rememberPlace();

signals:
    void statusChanged(PlayerStatus status, const QString &text);
    void playbackStateChanged(bool playing);
    void mediaLoadedChanged(bool loaded);
    void titleChanged(const QString &title);
    // displayName() may read differently.
    void displayNameChanged();
    void volumeChanged(int volume);
    void mutedChanged(bool muted);
    // A seek has landed (after the engine's restart), at this position in seconds.
    void seeked(double position);
    // The engine has something new to render (a load, a stop, going idle).
    void redrawNeeded();
    // The engine's playback-restart event (after a load or a seek).
    void playbackRestarted();
    // The engine reported a new value of what the presenter reads (pictureParams()).
    void pictureChanged(PictureChange change);
    void tracksChanged();
    void playlistChanged();
    // The loaded file has reached its end (it stays open there).
    void endReached();
    // A local file opened at the place it was left.
    void resumedAt(double position);
    // An external subtitle file (its name) is added and selected.
    void subtitleLoaded(const QString &fileName);
    // Something went wrong that does not stop playback, said as the user reads it.
    void notice(const QString &text);
    // A paired two-view file shows both views (true) or its base view alone (false): after a
    // seek its container cannot follow, or because its second view stopped coming while it
    // played (stopped).
    void viewsShown(bool both, bool stopped);
    // Emitted once, from the destructor, while the engine still exists.
    void engineClosing();

private:
    // Tells a two-view pair of a seek to `target` before it is asked of the engine.
    void viewsBeforeSeek(double target);
    void processEngineEvents();
    void handleEndOfFile(int reason, int error);
    void handleFileLoaded();
    void reportFailure(int error);
    void reportMediaTitle();
    void setMediaLoaded(bool loaded);
    void applyVolume();
    void onPropertyChange(const QByteArray &name, const void *data, int format);
    void takePictureProperty(const QByteArray &name, const void *data, int format);

    static void onEngineWakeup(void *self);

    std::unique_ptr<MpvEngine> m_engine;
    bool m_outputReady = false;
    bool m_mediaLoaded = false;
    bool m_opening = false;
    // The engine starts paused and idle (its options say so) until its events say otherwise.
    bool m_paused = true;
    bool m_idle = true;
    PlayerStatus m_status = PlayerStatus::Opening;
    QString m_statusText;
    int m_volume = 50;
    double m_speed = 1.0;
    double m_subtitleDelay = 0.0;
    double m_audioDelay = 0.0;
    bool m_muted = false;
    bool m_volumeSent = false;
    bool m_seeking = false;
    // Where the last seek asked to go, until the engine has played from there: a second key step
    // right after a first must start from the first one's target, not from the old position.
    std::optional<double> m_seekTarget;
    bool m_awaitingAudioNotice = false;
    // The engine's observed place and length. The last known values stay for rememberPlace
    // after the engine has forgotten them (its output gone); position() and duration() say 0
    // once it reports none.
    double m_knownPosition = 0.0;
    double m_knownDuration = 0.0;
    bool m_positionKnown = false;
    bool m_durationKnown = false;
    double m_engineVolume = 0.0;
    qint64 m_outputDrops = 0;
    qint64 m_decoderDrops = 0;
    QString m_mediaTitle;
    // The start asked of the load in progress, and whether it is a resume place.
    std::optional<MediaStart> m_openingStart;
    std::optional<double> m_resumingAt;
    bool m_endReached = false;
    QList<MediaTrack> m_tracks;
    bool m_videoTracksPaired = false;
    bool m_engineDecodesViews = false;
    std::unique_ptr<ViewPairing> m_views;
    int m_framesSinceRestart = 0;
    // The load asked to start away from the file's beginning.
    bool m_startedAway = false;
    PictureParams m_picture;
    FolderPlaylist m_playlist;
    std::unique_ptr<ResumeStore> m_resume;
    QTimer *m_placeTimer = nullptr;
    // The engine's warning and error lines since the input began to open: the reason it failed
    // is in one of them, not always the last.
    QStringList m_loadLog;
    // The engine's error for a load that failed, until its log lines are in.
    std::optional<int> m_failedLoad;
    quint64 m_loadCount = 0;
    QString m_streamQuality = QStringLiteral("720");
    QString m_lastInput;
    bool m_lastInputIsLocal = false;
    QString m_title;
    QMap<QString, QString> m_scriptOptions;
    QMap<QString, QString> m_ytDlpOptions;
    // Coalesces wakeups: libmpv may call back many times before the GUI thread drains events.
    std::atomic<bool> m_eventsQueued{false};
};
