#pragma once

#include "subtitle_feed.h"
#include "subtitle_track.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

struct ass_library;
struct ass_renderer;
struct ass_track;

// The subtitles of the engine's current track drawn with libass, the renderer the engine itself
// uses in mode 0: styles, positions, signs, karaoke of an ASS track, plain tracks in the
// engine's own look. The events come from a SubtitleFeed reading the track's file; a track
// that cannot be read (a stream, pictures) falls back to the engine's current subtitle text in
// the plain look. GUI thread only; no OpenGL.
class AssSubtitles {
public:
    AssSubtitles();
    ~AssSubtitles();

    AssSubtitles(const AssSubtitles &) = delete;
    AssSubtitles &operator=(const AssSubtitles &) = delete;

    // The track to show (an unset one shows nothing); restarts the reading when it differs.
    void setTrack(const SubtitleTrack &track);
    // The engine's current line, used while the track's own events are not available.
    void setFallbackText(const QString &text);

    struct Picture {
        // Premultiplied RGBA, rows from the top; null when nothing shows.
        QImage image;
        // Where its top-left corner goes in the frame.
        QPoint at;
        // The separate blocks it covers (a sign, a line), in the frame's pixels.
        QList<QRect> areas;
    };
    // The subtitles at a time for a frame (an eye) of this size. changed says whether the
    // picture differs from the one before (same track, size and fallback), so the caller can
    // keep its copy.
    Picture render(QSize frame, qint64 timeMs, bool *changed);

    // Extra room below plain subtitles (those in the engine's own look), in pixels of the frame
    // rendered: the control window over the bottom of a full-screen picture.
    void setPlainClearance(int pixels);

    // Called on a reader thread when new events (or a failure) wait to be drawn.
    void setNewsCallback(std::function<void()> news) { m_news = std::move(news); }
    // Whether render() may give something new for the same size and time.
    bool hasNews() const;

    // Whether the track's events are being read (false: the fallback text shows).
    bool readsTrack() const;

    // Composes libass's images into one picture (a pure step, public for tests).
    static Picture compose(const void *assImages);

private:
    void makeTrack(const QByteArray &header);
    void drain();
    void ensureRenderer();
    void applyClearance();

    ass_library *m_library = nullptr;
    ass_renderer *m_renderer = nullptr;
    ass_track *m_track = nullptr;
    // The plain look for the fallback line.
    ass_track *m_fallbackTrack = nullptr;
    SubtitleTrack m_source;
    std::unique_ptr<SubtitleFeed> m_feed;
    QString m_fallbackText;
    bool m_fallbackDirty = false;
    bool m_fontsDirty = true;
    bool m_forceChange = true;
    QSize m_lastFrame;
    bool m_trackIsPlain = false;
    int m_clearance = 0;
    bool m_lineNudge = false;
    std::function<void()> m_news;
};
