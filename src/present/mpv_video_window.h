#pragma once

#include "playback_model.h"
#include "refresh_eye.h"
#include "repacked_eyes.h"
#include "stereo_layout.h"
#include "stereo_picture.h"
#include "stereo_renderer.h"
#include "stereo_settings.h"
#include "stereo_view.h"

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWindow>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <memory>
#include <optional>

class IdleHintPicture;
class MpvEngine;
class OverlayMessage;
class PresentScheduler;
class PresentTracker;
class DisplayCheckRecorder;
struct PresentFigures;
class SyncOutput;
class QTimer;

// The video window presents what the playback model's engine decodes: libmpv renders each
// decoded frame into an off-screen frame buffer, and one stereo shader presents that frame buffer
// (off, one eye per refresh of a side-by-side or top-bottom picture, or red-cyan anaglyph). It
// presents when the picture changes, and on every refresh in the frame-sequential modes while a
// file is loaded (PresentScheduler).
//
// It owns the engine's render context, never the engine. Everything here runs on the GUI thread
// except libmpv's render-update callback, which only stores into renderPending.
class MpvVideoWindow : public QOpenGLWindow, protected QOpenGLFunctions_3_3_Core {
    Q_OBJECT

public:
    // The model whose engine this window presents, made and owned elsewhere. Either may be
    // destroyed first: a model that goes first has the window free the render context, which
    // then shows nothing; without a model the window shows nothing.
    explicit MpvVideoWindow(PlaybackModel *playback);
    ~MpvVideoWindow() override;

    PlaybackModel *playback() const { return m_playback; }

    // Presentation
    // The 3D controller's value, as it changes: the window presents it and writes none of it.
    void setStereoSettings(const StereoSettings &settings);
    void set3DMode(int mode);
    int stereoMode() const { return m_stereoMode; }
    // Left and right exchanged in the 3D modes (mode 0 has no eyes to swap).
    void setSwapEyes(bool swapped);
    bool swapEyes() const { return m_swapEyes; }
    // The E key: swaps the eyes and says so in the overlay when a 3D mode is on; false (and
    // nothing changes) in mode 0.
    bool toggleSwapEyes();
    void setCaptionColor(int red, int green, int blue);
    // How the current file packs its picture (detected or remembered): which halves the modes
    // take and how each eye is shaped. Mono (the default) lets the mode alone decide.
    void setStereoLayout(const StereoLayout &layout);
    StereoLayout stereoLayout() const { return m_fileLayout; }
    // Mode 0 shows one eye of a file whose layout is 3D, whole, as a 2D picture (the left eye,
    // the right with the eyes swapped); with this set it shows the frame as it is stored.
    void setShowStoredFrame(bool stored);
    bool showStoredFrame() const { return m_showStoredFrame; }
    // Which eye a passive panel shows on the screen's even rows or columns (and the squares
    // whose row and column add up to even) in the interleaved modes.
    void setLeftOnEvenLines(bool left);
    bool leftOnEvenLines() const { return m_leftOnEven; }
    // What a pass shows now, from the mode and the file's layout.
    StereoView currentView() const;
    // The red-cyan mix of mode 3.
    void setAnaglyphStyle(AnaglyphStyle style);
    AnaglyphStyle anaglyphStyle() const { return m_anaglyph; }
    // Horizontal image translation of the eyes and the subtitles' parallax, -40..+40 each
    // (stereo_view.h says in what unit); clamped.
    void setConvergence(int value);
    int convergence() const { return m_convergence; }
    void setSubtitleDepth(int value);
    int subtitleDepth() const { return m_subtitleDepth; }

    // A short message near the top edge for 1.5 s ("01:23 / 02:00", "Volume: muted"); the
    // commands class says what.
    void showMessage(const QString &text);
    OverlayMessage *overlay() const { return m_overlay.get(); }
    // Pixels of the window's bottom that the player's own controls cover (the control window
    // over a maximised or full-screen picture): subtitles are lifted above them.
    void setSubtitleClearance(int pixels);
    int subtitleClearance() const { return m_subtitleClearance; }

    // The 3D sync output that follows this window's blanks (base advance, sync flag, rate).
    SyncOutput *syncOutput() const { return m_sync; }

    // Observation for diagnostics, tests and benchmarks.
    // The engine's render context exists (the model can open media).
    bool renderContextReady() const { return m_renderAttached; }
    qint64 presentedFrames() const { return m_presentedFrames; }
    qint64 engineRenders() const { return m_engineRenders; }
    // The half the last presenting pass showed in modes 1 and 2 (its "frameParity"), and the
    // refresh it was meant for when the vertical-blank monitor gave one.
    int presentedEye() const { return m_presentedEye; }
    std::optional<quint32> presentedRefresh() const { return m_presentedRefresh; }
    // The size the engine draws the picture at: the frame buffer's, or the window's where the
    // engine draws straight into it (mode 0).
    QSize frameSize() const;
    PresentScheduler *presentScheduler() const { return m_presents.get(); }
    PresentTracker *presentTracker() const { return m_tracker.get(); }

    // Statistics (key I): the figures that tell whether frame-sequential output works here,
    // drawn over the picture and refreshed once a second (mpv_video_window_stats.cpp).
    void toggleStatistics();
    bool statisticsVisible() const { return m_statisticsVisible; }
    // The overlay's lines, and the box they were last drawn in (window coordinates).
    QStringList statisticsLines() const { return m_statisticsLines; }
    QRect statisticsBox() const { return m_statisticsBox; }
    PresentFigures presentFigures() const;
    // The display self-check: ten seconds of frame-sequential presents on a grey field, then
    // displayCheckFinished with the verdict. A second call while one runs does nothing.
    void startDisplayCheck();
    bool displayCheckRunning() const;

signals:
    void clicked();
    void doubleClicked();
    void glReady();
    void droppedUrl(const QString &text);
    void donglePluggedChanged(bool plugged);
    // The dongle's link opened while the mode is off: the 3D controller may switch a shutter
    // mode on.
    void stereoOutputRequested();
    void displayCheckFinished(const QString &verdict);
    // A right click, at this point on the screen.
    void contextMenuRequested(const QPoint &globalPos);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void attachPlayback();
    void attachRenderContext();
    // Frees the render context with this window's OpenGL context current.
    void detachRenderContext();
    // The engine while its render context exists, else null.
    MpvEngine *renderEngine() const;
    bool mediaLoaded() const;
    void onMediaLoadedChanged(bool loaded);
    void showOverlay(const QString &text);
    void applySubtitleClearance();
    // Says once per file that a 3D file is shown as 2D.
    void tellShownIn2D();
    // The picture must be drawn again (engine render included) and presented.
    void redraw();
    void updatePresentPace();
    QString rateTitle() const;
    void noteEngineRender();

    // What one presenting pass draws into: the window in device pixels, the engine's frame,
    // whether the engine draws straight into the window, and where the eye goes.
    struct PassTarget {
        qreal ratio = 1.0;
        QSize pixels;
        QSize frame;
        bool direct = false;
        StereoView view;
        QRect eyeRect;
        // Where each eye goes when the eyes are re-packed for a 3D TV.
        EyePairRects repacked;
    };
    PassTarget preparePass(MpvEngine *engine);
    StereoRenderer::EyePass chooseEye(const PassTarget &target);
    void drawPicture(MpvEngine *engine, const PassTarget &target,
                     const StereoRenderer::EyePass &pass);
    void drawOverPicture(const PassTarget &target);
    // Moves an overlay message on screen off the subtitles of this pass.
    void keepOverlayClearOfSubtitles(const PassTarget &target);
    void finishPass();

    void paintStatistics();
    // The self-check's field: the same mid grey for both eyes, as a flicker test uses.
    void paintDisplayCheckField();
    void finishDisplayCheck();
    void logPresentFigures();

    void startRateTitle();
    void refreshRateTitle();
    void stopRateTitle();

    static void onRenderUpdate(void *self);

    QPointer<PlaybackModel> m_playback;
    bool m_renderAttached = false;
    std::unique_ptr<StereoRenderer> m_renderer;
    // Made the first time the hint shows.
    std::unique_ptr<IdleHintPicture> m_idleHint;
    std::unique_ptr<OverlayMessage> m_overlay;
    std::unique_ptr<PresentScheduler> m_presents;
    std::unique_ptr<PresentTracker> m_tracker;
    bool m_statisticsVisible = false;
    QTimer *m_statisticsTimer = nullptr;
    // Refreshed once a second, not per present: the figures are laid out as text anew each time.
    QStringList m_statisticsLines;
    QRect m_statisticsBox;
    // Set while the display self-check runs.
    std::unique_ptr<DisplayCheckRecorder> m_checkRecorder;
    qint64 m_checkPresentsAtStart = 0;
    qint64 m_checkLateAtStart = 0;

    int m_stereoMode = 0;
    int m_subtitleClearance = 0;
    bool m_subtitleNudge = false;
    bool m_swapEyes = false;
    StereoLayout m_fileLayout;
    bool m_showStoredFrame = false;
    bool m_leftOnEven = true;
    // "3D file shown in 2D" was said for the file that is open.
    bool m_toldShownIn2D = false;
    AnaglyphStyle m_anaglyph = AnaglyphStyle::Simple;
    int m_convergence = 0;
    int m_subtitleDepth = 0;
    StereoPicture m_picture;
    qint64 m_presentedFrames = 0;
    qint64 m_engineRenders = 0;
    RefreshEyeSequencer m_eyes;
    int m_presentedEye = 0;
    std::optional<quint32> m_presentedRefresh;
    // The size the engine last drew the picture at (the frame buffer's, or the window's).
    QSize m_engineFrameSize{0, 0};
    std::atomic<bool> m_renderPending{true};
    // A decoded picture of the current file has been asked to go up (since the last file left).
    bool m_pictureShown = false;
    QTimer *m_titleTimer = nullptr;
    // Marks the first picture of the first file on the debug log, for start-up measurements.
    enum class FirstFrameTrace { Idle, AwaitingRender, AwaitingPresent, Done };
    FirstFrameTrace m_firstFrameTrace = FirstFrameTrace::Idle;
    SyncOutput *m_sync;
};
