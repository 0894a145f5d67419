#pragma once

#include "player_status.h"
#include "refresh_eye.h"
#include "stereo_layout.h"
#include "stereo_picture.h"
#include "stereo_view.h"

#include <QMap>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWindow>
#include <QString>

#include <atomic>
#include <memory>
#include <optional>

class MpvEngine;
class OverlayMessage;
class PresentScheduler;
class SyncOutput;
class StereoRenderer;
class QTimer;

// The video window: libmpv renders each decoded frame into an off-screen frame buffer, and one
// stereo shader presents that frame buffer (off, one eye per refresh of a side-by-side or
// top-bottom picture, or red-cyan anaglyph). It presents when the picture changes, and on every
// refresh in the frame-sequential modes while a file is loaded (PresentScheduler).
//
// Everything here runs on the GUI thread except the two libmpv callbacks, which only queue
// processEngineEvents or store into renderPending.
class MpvVideoWindow : public QOpenGLWindow, protected QOpenGLFunctions_3_3_Core {
    Q_OBJECT

public:
    MpvVideoWindow();
    ~MpvVideoWindow() override;

    // Playback
    void loadMedia(const QString &text);
    void setStreamQuality(const QString &quality);
    QString streamQuality() const { return m_streamQuality; }
    void resume();
    void pause();
    void togglePause();
    void stop();
    void seekTo(double seconds);
    double position() const;
    double duration() const;
    bool isPaused() const;
    bool isPlaying() const;
    void setVolume(int volume);
    // The engine's own volume property (0 without an engine).
    double engineVolume() const;
    // The yt-dlp the engine runs for online addresses (empty: the engine's own search), and the
    // options it passes through to yt-dlp (an empty value removes one). Kept until the engine
    // starts.
    void setYtDlpPath(const QString &path);
    void setYtDlpOption(const QString &name, const QString &value);
    // An engine property as text ("mpv-version", "options/script-opts"); empty without one.
    QString engineProperty(const char *name) const;

    // Presentation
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
    // The red-cyan mix of mode 3.
    void setAnaglyphStyle(AnaglyphStyle style);
    AnaglyphStyle anaglyphStyle() const { return m_anaglyph; }
    // Horizontal image translation of the eyes and the subtitles' parallax, -40..+40 each
    // (stereo_view.h says in what unit); clamped.
    void setConvergence(int value);
    int convergence() const { return m_convergence; }
    void setSubtitleDepth(int value);
    int subtitleDepth() const { return m_subtitleDepth; }

    // Overlay messages near the bottom edge, 1.5 s each.
    void show3DModeMessage(const QString &mode);
    void showBaseAdvanceMessage(int value);
    void showVolumeMessage(int volume);
    // Any other short message in the same place ("01:23 / 02:00", "Volume: muted").
    void showMessage(const QString &text);
    OverlayMessage *overlay() const { return m_overlay.get(); }

    // Sync output
    void setBaseAdvance(int value);
    int baseAdvance() const;
    bool syncEnabled() const;
    int refreshRate() const;
    SyncOutput *syncOutput() const { return m_sync; }

    // Observation for diagnostics, tests and benchmarks.
    bool engineReady() const { return m_engineReady; }
    bool mediaLoaded() const { return m_mediaLoaded; }
    qint64 presentedFrames() const { return m_presentedFrames; }
    qint64 engineRenders() const { return m_engineRenders; }
    // The half the last presenting pass showed in modes 1 and 2 (its "frameParity"), and the
    // refresh it was meant for when the vertical-blank monitor gave one.
    int presentedEye() const { return m_presentedEye; }
    std::optional<quint32> presentedRefresh() const { return m_presentedRefresh; }
    QSize frameSize() const;
    PresentScheduler *presentScheduler() const { return m_presents.get(); }

signals:
    void clicked();
    void doubleClicked();
    void statusChanged(PlayerStatus status, const QString &text);
    void glReady();
    void droppedUrl(const QString &text);
    void leftKeyPressed();
    void rightKeyPressed();
    void upKeyPressed();
    void downKeyPressed();
    void spaceKeyPressed();
    void escapeKeyPressed();
    void donglePluggedChanged(bool plugged);
    void playbackStateChanged(bool playing);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool nativeEvent(const QByteArray &eventType, void *message, qintptr *result) override;
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;

private:
    void initEngine();
    void processEngineEvents();
    void handleEndOfFile(int reason, int error);
    void handleFileLoaded();
    void reportMediaTitle();
    void showOverlay(const QString &text);
    bool lastInputIsLocal() const;
    // The picture must be drawn again (engine render included) and presented.
    void redraw();
    void updatePresentPace();
    QString rateTitle() const;
    void noteEngineRender();

    void startRateTitle();
    void refreshRateTitle();
    void stopRateTitle();

    static void onEngineWakeup(void *self);
    static void onRenderUpdate(void *self);

    std::unique_ptr<MpvEngine> m_engine;
    std::unique_ptr<StereoRenderer> m_renderer;
    std::unique_ptr<OverlayMessage> m_overlay;
    std::unique_ptr<PresentScheduler> m_presents;
    bool m_engineReady = false;
    bool m_mediaLoaded = false;
    quint64 m_loadCount = 0;
    std::optional<int> m_requestedVolume;
    QString m_streamQuality = QStringLiteral("720");
    QMap<QString, QString> m_scriptOptions;
    QMap<QString, QString> m_ytDlpOptions;

    int m_stereoMode = 0;
    bool m_swapEyes = false;
    StereoLayout m_fileLayout;
    AnaglyphStyle m_anaglyph = AnaglyphStyle::Simple;
    int m_convergence = 0;
    int m_subtitleDepth = 0;
    StereoPicture m_picture;
    qint64 m_presentedFrames = 0;
    qint64 m_engineRenders = 0;
    RefreshEyeSequencer m_eyes;
    int m_presentedEye = 0;
    std::optional<quint32> m_presentedRefresh;
    std::atomic<bool> m_renderPending{true};
    // The engine drew into the window itself, so the frame buffer holds an older picture.
    bool m_frameBufferStale = false;
    // Coalesces wakeups: libmpv may call back many times before the GUI thread drains events.
    std::atomic<bool> m_eventsQueued{false};
    QTimer *m_titleTimer = nullptr;
    // Marks the first picture of the first file on the debug log, for start-up measurements.
    enum class FirstFrameTrace { Idle, AwaitingRender, AwaitingPresent, Done };
    FirstFrameTrace m_firstFrameTrace = FirstFrameTrace::Idle;
    SyncOutput *m_sync;
};
