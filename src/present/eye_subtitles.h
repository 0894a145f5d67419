#pragma once

#include "ass_subtitles.h"
#include "lazy_shader_program.h"
#include "stereo_view.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

class QOpenGLFunctions_3_3_Core;

// The subtitles drawn by the presenting pass into the eye's rectangle, so that each eye of a
// 3D picture shows them whole, at the same place and in the same style as mode 0 shows them
// over the whole picture, scaled to the eye (libass, AssSubtitles). The picture is rendered
// again only when libass says it changed (a new line, a karaoke step, a new eye size) and kept
// in a texture; every pass then blends one quad per eye. Needs the window's context current.
class EyeSubtitles {
public:
    explicit EyeSubtitles(QOpenGLFunctions_3_3_Core *gl) : m_gl(gl) {}

    void initialize();
    void release();

    void setTrack(const SubtitleTrack &track) { m_ass.setTrack(track); }
    // Called on a reader thread when new subtitles wait to be drawn: ask for a present.
    void setNewsCallback(std::function<void()> news) { m_ass.setNewsCallback(std::move(news)); }
    void setFallbackText(const QString &text) { m_ass.setFallbackText(text); }
    // The time the events are shown at, and whether subtitles are wanted at all.
    void setTime(qint64 ms) { m_timeMs = ms; }
    void setVisible(bool visible) { m_visible = visible; }
    // Window pixels at the bottom that something covers (the control window over a full-screen
    // picture): plain subtitles keep above it.
    void setBottomClearance(int pixels) { m_clearance = pixels; }

    // Blends the subtitles into eye (window pixels, origin bottom-left), drawn with
    // vertexArray's full-viewport quad, moved sideways by offset window pixels (their depth in
    // this eye).
    void draw(QRect eye, unsigned vertexArray, double offset = 0.0);
    // Renders the subtitles for an eye of this place and size without drawing them: where the
    // engine draws them itself (mode 0), the same renderer says where they are.
    void measure(QRect eye);
    // The blocks the subtitles cover in the eyes drawn or measured since the last forget, in
    // window pixels with the origin at the bottom left, as eye is given.
    const QList<QRect> &shownAreas() const { return m_shownAreas; }
    void forgetShownAreas() { m_shownAreas.clear(); }

    // The lines of the screen one eye of an interleaved picture owns: rows, columns or squares
    // of the given parity, counted on the screen from screenPixel, the screen's device pixel
    // under the window's bottom-left one (rows from the screen's top).
    struct ScreenLines {
        Interleave interleave = Interleave::Rows;
        QPoint screenPixel;
        int parity = 0;
    };
    // One eye's subtitles in full.
    struct EyeDrawing {
        // Where the eye is in the window (pixels, origin bottom-left).
        QRect eye;
        // The eye's size as the viewer sees it, when that is not its size in the window: a 3D
        // TV stretches a squeezed half back, so the subtitles are laid out for the stretched
        // eye and drawn squeezed with it. Empty: the eye's own size.
        QSize seenSize;
        // Sideways, in pixels of the eye as seen (the depth in this eye).
        double offset = 0.0;
        // Interleaved: only on this eye's lines.
        std::optional<ScreenLines> lines;
    };
    void draw(const EyeDrawing &drawing, unsigned vertexArray);

    // Observation for tests and the statistics: renders done and their last cost.
    int renders() const { return m_renders; }
    qint64 lastRenderNs() const { return m_lastRenderNs; }

private:
    void update(QSize eye);
    // Keeps where the areas went: sx, sy window pixels per pixel of the eye as seen.
    void noteShown(QRect eye, double sx, double sy, double offset);

    QOpenGLFunctions_3_3_Core *m_gl;
    LazyShaderProgram m_program;
    LazyShaderProgram m_linesProgram;
    AssSubtitles m_ass;
    unsigned m_texture = 0;
    qint64 m_timeMs = 0;
    int m_clearance = 0;
    bool m_visible = true;
    // What the texture holds: the picture made for this size and time.
    QSize m_madeFor;
    qint64 m_madeAt = -1;
    QSize m_imageSize;
    QPoint m_imageAt;
    QList<QRect> m_areas;
    QList<QRect> m_shownAreas;
    int m_renders = 0;
    qint64 m_lastRenderNs = 0;
};
