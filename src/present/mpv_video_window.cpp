#include "mpv_video_window.h"
#include "window_title.h"

#include "caption_color.h"
#include "display_check.h"
#include "idle_hint_picture.h"
#include "mpv_engine.h"
#include "overlay_message.h"
#include "playback_model.h"
#include "present_feedback_source.h"
#include "present_scheduler.h"
#include "present_tracker.h"
#include "stereo_renderer.h"
#include "sync_output.h"
#include "vblank_monitor.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QScreen>
#include <QTimer>

namespace {

const QString kPlainTitle = QStringLiteral("Tandemvue");

void *resolveGlFunction(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

} // namespace

MpvVideoWindow::MpvVideoWindow(PlaybackModel *playback)
    : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate, nullptr)
{
    m_playback = playback;
    setSurfaceType(QSurface::OpenGLSurface);
    setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint |
             Qt::WindowCloseButtonHint);
    // Nothing shows until OpenGL is ready.
    setOpacity(0.0);
    setTitle(kPlainTitle);

    SyncOutput::WindowHooks hooks;
    // The display self-check needs the blanks with nothing loaded too.
    hooks.mediaLoaded = [this] {
        return mediaLoaded() || m_checkRecorder != nullptr;
    };
    hooks.stereoMode = [this] {
        return m_stereoMode;
    };
    // The 3D output has one writer, outside this window: the dongle asks it.
    hooks.requestStereoOutput = [this] {
        emit stereoOutputRequested();
    };
    m_sync = new SyncOutput(this, std::move(hooks));
    m_sync->setTransportMode(QStringLiteral("winusb"));

    PresentScheduler::Hooks presentHooks;
    presentHooks.requestPresent = [this] {
        update();
    };
    presentHooks.refreshRate = [this]() -> double {
        if (const int measured = m_sync->refreshRate(); measured > 0)
            return measured;
        return screen() ? screen()->refreshRate() : 0.0;
    };
    m_presents = std::make_unique<PresentScheduler>(std::move(presentHooks));
    m_tracker = std::make_unique<PresentTracker>(createPresentFeedbackSource());
    m_presents->setFrameHandler([this] {
        MpvEngine *engine = renderEngine();
        if (!engine || !engine->takeFrameUpdate())
            return;
        if (engine->nextFrameIsNew()) {
            m_tracker->frameDecoded();
            if (m_playback)
                m_playback->videoFrameShown();
        }
        // The start-up trace marks the first present of a decoded picture of the first file.
        if (m_firstFrameTrace == FirstFrameTrace::Idle && mediaLoaded() &&
            engine->nextFrameIsVideo())
            m_firstFrameTrace = FirstFrameTrace::AwaitingRender;
        // A file's first picture replaces the idle one as soon as it is decoded: neither the
        // refresh interval since that idle present nor Qt's update timer holds it back.
        if (!m_pictureShown && engine->nextFrameIsVideo()) {
            m_pictureShown = true;
            m_presents->requestPresentAtOnce();
            QCoreApplication::postEvent(this, new QEvent(QEvent::UpdateRequest),
                                        Qt::HighEventPriority);
            return;
        }
        m_presents->requestPresent();
    });
    m_sync->monitor()->setBlankListener(
        [presents = m_presents.get()] { presents->blankFromAnyThread(); });
    connect(m_sync, &SyncOutput::donglePluggedChanged, this, &MpvVideoWindow::donglePluggedChanged);
    if (m_playback)
        attachPlayback();
}

MpvVideoWindow::~MpvVideoWindow()
{
    if (m_playback)
        disconnect(m_playback, nullptr, this, nullptr);
    stopRateTitle();
    m_overlay.reset();
    m_sync->stopVblankMonitor();
    m_sync->monitor()->setBlankListener({});
    m_sync->closeDongle();
    if (m_renderer || m_renderAttached) {
        // The render context and the GL objects must go while our context is current.
        makeCurrent();
        if (m_renderAttached && m_playback && m_playback->engine()) {
            m_playback->setVideoOutputReady(false);
            m_playback->engine()->freeRenderContext();
        }
        m_renderAttached = false;
        if (m_renderer)
            m_renderer->release();
        m_renderer.reset();
        if (m_idleHint)
            m_idleHint->release();
        m_idleHint.reset();
        doneCurrent();
    }
}

// ---- The model's engine -------------------------------------------------------------------

void MpvVideoWindow::attachPlayback()
{
    connect(m_playback, &PlaybackModel::mediaLoadedChanged, this,
            &MpvVideoWindow::onMediaLoadedChanged);
    connect(m_playback, &PlaybackModel::redrawNeeded, this, &MpvVideoWindow::redraw);
    connect(m_playback, &PlaybackModel::displayNameChanged, this,
            &MpvVideoWindow::refreshRateTitle);
    connect(m_playback, &PlaybackModel::playbackRestarted, this, [this] {
        if (m_firstFrameTrace == FirstFrameTrace::Idle)
            m_firstFrameTrace = FirstFrameTrace::AwaitingRender;
    });
    connect(m_playback, &PlaybackModel::pictureChanged, this, [this](PictureChange change) {
        if (m_playback && m_picture.take(m_playback->pictureParams(), change, m_playback->engine()))
            m_presents->requestPresent();
    });
    connect(m_playback, &PlaybackModel::engineClosing, this, &MpvVideoWindow::detachRenderContext);
}

void MpvVideoWindow::attachRenderContext()
{
    MpvEngine *engine = m_playback ? m_playback->engine() : nullptr;
    if (!engine || !engine->createRenderContext(&resolveGlFunction))
        return;
    engine->setRenderUpdateCallback(&MpvVideoWindow::onRenderUpdate, this);
    m_renderAttached = true;
    applySubtitleClearance();
    m_playback->setVideoOutputReady(true);
}

void MpvVideoWindow::detachRenderContext()
{
    if (!m_renderAttached)
        return;
    m_renderAttached = false;
    makeCurrent();
    if (m_playback && m_playback->engine()) {
        m_playback->setVideoOutputReady(false);
        m_playback->engine()->freeRenderContext();
    }
    doneCurrent();
    m_picture.follow(m_stereoMode, nullptr);
}

MpvEngine *MpvVideoWindow::renderEngine() const
{
    return m_renderAttached && m_playback ? m_playback->engine() : nullptr;
}

bool MpvVideoWindow::mediaLoaded() const
{
    return m_playback && m_playback->mediaLoaded();
}

void MpvVideoWindow::onRenderUpdate(void *self)
{
    auto *window = static_cast<MpvVideoWindow *>(self);
    window->m_renderPending.store(true);
    window->m_presents->frameReadyFromAnyThread();
}

void MpvVideoWindow::onMediaLoadedChanged(bool loaded)
{
    if (loaded) {
        m_tracker->reset();
        startRateTitle();
        m_sync->startVblankMonitor();
        updatePresentPace();
        QMetaObject::invokeMethod(
            this, [this] { redraw(); }, Qt::QueuedConnection);
        tellShownIn2D();
    } else {
        m_pictureShown = false;
        m_toldShownIn2D = false;
        logPresentFigures();
        stopRateTitle();
        if (!m_checkRecorder)
            m_sync->stopVblankMonitor();
        updatePresentPace();
    }
}

// ---- Caption ---------------------------------------------------------------

void MpvVideoWindow::setCaptionColor(int red, int green, int blue)
{
    QTimer::singleShot(0, this, [this, red, green, blue] {
        if (handle())
            applyCaptionColor(static_cast<std::uintptr_t>(winId()), red, green, blue);
    });
}

// ---- Rate title ---------------------------------------------------------------------------

void MpvVideoWindow::startRateTitle()
{
    if (!m_titleTimer) {
        m_titleTimer = new QTimer(this);
        m_titleTimer->setInterval(2000);
        connect(m_titleTimer, &QTimer::timeout, this, &MpvVideoWindow::refreshRateTitle);
    }
    setTitle(rateTitle());
    m_titleTimer->start();
}

void MpvVideoWindow::refreshRateTitle()
{
    // QWindow sends the title to the window system even when it is the same text, which wakes
    // the X server and the window manager every time; a paused picture should cost nothing.
    if (!mediaLoaded())
        return;
    const QString text = rateTitle();
    if (text != title())
        setTitle(text);
}

QString MpvVideoWindow::rateTitle() const
{
    // Only a rate measured on the display's own blanks is shown; a stand-in timer's figure or no
    // measurement yet would be a wrong number.
    const int rate = m_sync->refreshRate();
    const bool measured = rate > 0 && m_sync->monitor()->rateFromDisplay();
    return videoWindowTitle(m_playback ? m_playback->displayName() : QString(),
                            measured ? QString::number(rate) : QStringLiteral("—"));
}

void MpvVideoWindow::stopRateTitle()
{
    if (m_titleTimer)
        m_titleTimer->stop();
    setTitle(kPlainTitle);
}
