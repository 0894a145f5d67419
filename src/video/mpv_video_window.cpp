#include "mpv_video_window.h"

#include "caption_color.h"
#include "drop_text.h"
#include "eye_layout.h"
#include "frame_size.h"
#include "idle_hint.h"
#include "mpv_engine.h"
#include "overlay_message.h"
#include "present_scheduler.h"
#include "stereo_renderer.h"
#include "stream_format.h"
#include "sync_output.h"
#include "vblank_monitor.h"

#include <mpv/client.h>

#include <QDropEvent>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

Q_DECLARE_LOGGING_CATEGORY(lcVideo)

namespace {

const QString kPlainTitle = QStringLiteral("Tandemvue");

void *resolveGlFunction(void *, const char *name)
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

// The clock of the vertical-blank stamps.
std::int64_t steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

MpvVideoWindow::MpvVideoWindow() : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate, nullptr)
{
    qRegisterMetaType<PlayerStatus>();
    setSurfaceType(QSurface::OpenGLSurface);
    setFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::CustomizeWindowHint |
             Qt::WindowCloseButtonHint);
    // Nothing shows until OpenGL is ready.
    setOpacity(0.0);
    setTitle(kPlainTitle);

    SyncOutput::WindowHooks hooks;
    hooks.mediaLoaded = [this] {
        return m_mediaLoaded;
    };
    hooks.stereoMode = [this] {
        return m_stereoMode;
    };
    hooks.setStereoMode = [this](int mode) {
        m_stereoMode = mode;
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
    m_presents->setFrameHandler([this] {
        if (!m_engine || !m_engine->takeFrameUpdate())
            return;
        // The start-up trace marks the first present of a decoded picture of the first file.
        if (m_firstFrameTrace == FirstFrameTrace::Idle && m_mediaLoaded &&
            m_engine->nextFrameIsVideo())
            m_firstFrameTrace = FirstFrameTrace::AwaitingRender;
        m_presents->requestPresent();
    });
    m_sync->monitor()->setBlankListener(
        [presents = m_presents.get()] { presents->blankFromAnyThread(); });
    connect(m_sync, &SyncOutput::donglePluggedChanged, this, &MpvVideoWindow::donglePluggedChanged);
}

MpvVideoWindow::~MpvVideoWindow()
{
    stopRateTitle();
    m_overlay.reset();
    m_sync->stopVblankMonitor();
    m_sync->monitor()->setBlankListener({});
    m_sync->closeDongle();
    if (m_renderer || m_engine) {
        // The render context and the GL objects must go while our context is current.
        makeCurrent();
        if (m_engine)
            m_engine->freeRenderContext();
        m_engine.reset();
        m_engineReady = false;
        if (m_renderer)
            m_renderer->release();
        m_renderer.reset();
        doneCurrent();
    }
}

// ---- Engine -------------------------------------------------------------------------------

void MpvVideoWindow::initEngine()
{
    m_engine = MpvEngine::create();
    if (!m_engine)
        return;
    if (!m_engine->createRenderContext(&resolveGlFunction)) {
        m_engine.reset();
        m_engineReady = false;
        return;
    }
    m_engine->setCallbacks(&MpvVideoWindow::onEngineWakeup, &MpvVideoWindow::onRenderUpdate, this);
    m_engineReady = true;
    if (m_requestedVolume)
        setVolume(*m_requestedVolume);
    if (!m_scriptOptions.isEmpty())
        m_engine->setStringMap("script-opts", m_scriptOptions);
    if (!m_ytDlpOptions.isEmpty())
        m_engine->setStringMap("ytdl-raw-options", m_ytDlpOptions);
}

void MpvVideoWindow::onEngineWakeup(void *self)
{
    auto *window = static_cast<MpvVideoWindow *>(self);
    if (window->m_eventsQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        window,
        [window] {
            window->m_eventsQueued.store(false);
            window->processEngineEvents();
        },
        Qt::QueuedConnection);
}

void MpvVideoWindow::onRenderUpdate(void *self)
{
    auto *window = static_cast<MpvVideoWindow *>(self);
    window->m_renderPending.store(true);
    window->m_presents->frameReadyFromAnyThread();
}

bool MpvVideoWindow::lastInputIsLocal() const
{
    return property("vt_last_is_local").toBool();
}

void MpvVideoWindow::processEngineEvents()
{
    while (m_engine) {
        mpv_event *event = m_engine->nextEvent();
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            emit playbackStateChanged(false);
            emit statusChanged(PlayerStatus::Opening, lastInputIsLocal()
                                                          ? QStringLiteral("Opening file…")
                                                          : QStringLiteral("Opening stream…"));
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            handleEndOfFile(end ? end->reason : -1, end ? end->error : 0);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            handleFileLoaded();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            if (m_firstFrameTrace == FirstFrameTrace::Idle)
                m_firstFrameTrace = FirstFrameTrace::AwaitingRender;
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *change = static_cast<const mpv_event_property *>(event->data);
            const QByteArray name = change && change->name ? change->name : "";
            // libmpv asks for no render once it is idle, so a stopped file's last picture
            // would stay up for good; one more render clears the window.
            if (name == "idle-active")
                redraw();
            if (name == "pause" || name == "idle-active")
                emit playbackStateChanged(isPlaying());
            if (change && m_picture.takeProperty(*change, m_engine.get()))
                m_presents->requestPresent();
            break;
        }
        default:
            break;
        }
    }
}

void MpvVideoWindow::handleEndOfFile(int reason, int error)
{
    m_mediaLoaded = false;
    stopRateTitle();
    m_sync->stopVblankMonitor();
    updatePresentPace();
    emit playbackStateChanged(false);
    if (reason == MPV_END_FILE_REASON_ERROR)
        emit statusChanged(PlayerStatus::Failed,
                           QStringLiteral("Playback error: %1").arg(MpvEngine::errorText(error)));
}

void MpvVideoWindow::handleFileLoaded()
{
    m_mediaLoaded = true;
    startRateTitle();
    m_sync->startVblankMonitor();
    updatePresentPace();
    QMetaObject::invokeMethod(
        this, [this] { redraw(); }, Qt::QueuedConnection);
    emit statusChanged(PlayerStatus::Opened, lastInputIsLocal() ? QStringLiteral("File opened")
                                                                : QStringLiteral("Stream opened"));
    // A title that arrives after the next load has begun belongs to the previous item.
    const quint64 load = m_loadCount;
    const QString tvTitle = property("vt_tv_title").toString().trimmed();
    if (tvTitle.isEmpty())
        QTimer::singleShot(220, this, [this, load] {
            if (load == m_loadCount)
                reportMediaTitle();
        });
    else
        QTimer::singleShot(200, this, [this, load, tvTitle] {
            if (load == m_loadCount)
                emit statusChanged(PlayerStatus::Opened, tvTitle);
        });
}

void MpvVideoWindow::reportMediaTitle()
{
    if (!m_engine)
        return;
    QString title;
    for (const char *name : {"media-title", "filename", "path"}) {
        title = m_engine->readString(name);
        if (!title.isEmpty())
            break;
    }
    if (title.isEmpty())
        title = property("vt_last_input").toString();
    if (!title.isEmpty())
        emit statusChanged(PlayerStatus::Opened, title);
}

// ---- Playback operations ------------------------------------------------------------------

void MpvVideoWindow::loadMedia(const QString &text)
{
    if (!m_engine || !m_engineReady)
        return;
    const QUrl url = QUrl::fromUserInput(text);
    const bool local = url.isLocalFile() || url.scheme().isEmpty() ||
                       url.scheme().toLower() == QLatin1String("file");
    ++m_loadCount;
    setProperty("vt_last_input", text);
    setProperty("vt_last_is_local", local);
    emit statusChanged(PlayerStatus::Opening,
                       local ? QStringLiteral("Opening file…") : QStringLiteral("Opening stream…"));
    const QByteArray format = ytdlFormatFor(m_streamQuality).toUtf8();
    m_engine->command({"set", "ytdl-format", format.constData()});
    const QByteArray target = text.toUtf8();
    m_engine->command({"loadfile", target.constData(), "replace"});
    m_engine->command({"set", "pause", "no"});
    redraw();
}

void MpvVideoWindow::setStreamQuality(const QString &quality)
{
    // Kept without an engine too: the control window restores the stored quality before the
    // window's first paint starts the engine.
    m_streamQuality = normalizeStreamQuality(quality);
}

void MpvVideoWindow::resume()
{
    if (m_engine)
        m_engine->command({"set", "pause", "no"});
}

void MpvVideoWindow::pause()
{
    if (m_engine)
        m_engine->command({"set", "pause", "yes"});
}

void MpvVideoWindow::togglePause()
{
    if (m_engine)
        m_engine->command({"cycle", "pause"});
}

void MpvVideoWindow::stop()
{
    ++m_loadCount;
    m_mediaLoaded = false;
    stopRateTitle();
    m_sync->stopVblankMonitor();
    updatePresentPace();
    if (m_engine) {
        m_engine->command({"stop"});
        redraw();
    }
}

void MpvVideoWindow::seekTo(double seconds)
{
    if (m_engine)
        m_engine->setDouble("time-pos", seconds);
}

double MpvVideoWindow::position() const
{
    return m_engine ? m_engine->readDouble("time-pos").value_or(0.0) : 0.0;
}

double MpvVideoWindow::duration() const
{
    return m_engine ? m_engine->readDouble("duration").value_or(0.0) : 0.0;
}

bool MpvVideoWindow::isPaused() const
{
    return m_engine ? m_engine->readFlag("pause").value_or(true) : true;
}

bool MpvVideoWindow::isPlaying() const
{
    if (!m_engine)
        return false;
    const auto paused = m_engine->readFlag("pause");
    const auto idle = m_engine->readFlag("idle-active");
    return paused && idle && !*paused && !*idle;
}

void MpvVideoWindow::setVolume(int volume)
{
    // Remembered for an engine that does not exist yet: the stored volume is restored before
    // the first paint starts it.
    m_requestedVolume = std::clamp(volume, 0, 100);
    if (m_engine)
        m_engine->setDouble("volume", 100.0 * std::sqrt(*m_requestedVolume / 100.0));
}

double MpvVideoWindow::engineVolume() const
{
    return m_engine ? m_engine->readDouble("volume").value_or(0.0) : 0.0;
}

void MpvVideoWindow::setYtDlpPath(const QString &path)
{
    const QString key = QStringLiteral("ytdl_hook-ytdl_path");
    if (path.isEmpty())
        m_scriptOptions.remove(key);
    else
        m_scriptOptions.insert(key, path);
    if (m_engine)
        m_engine->setStringMap("script-opts", m_scriptOptions);
}

void MpvVideoWindow::setYtDlpOption(const QString &name, const QString &value)
{
    if (value.isEmpty())
        m_ytDlpOptions.remove(name);
    else
        m_ytDlpOptions.insert(name, value);
    if (m_engine)
        m_engine->setStringMap("ytdl-raw-options", m_ytDlpOptions);
}

QString MpvVideoWindow::engineProperty(const char *name) const
{
    return m_engine ? m_engine->readString(name) : QString();
}

// ---- Presentation -------------------------------------------------------------------------

void MpvVideoWindow::set3DMode(int mode)
{
    m_stereoMode = mode;
    m_sync->setSyncEnabled(mode == 1 || mode == 2);
    updatePresentPace();
    m_presents->requestPresent();
}

void MpvVideoWindow::redraw()
{
    m_renderPending.store(true);
    m_presents->requestPresent();
}

void MpvVideoWindow::updatePresentPace()
{
    // The frame-sequential modes alternate the eyes on every refresh, paused or not.
    m_presents->setContinuous(m_mediaLoaded && (m_stereoMode == 1 || m_stereoMode == 2));
}

void MpvVideoWindow::setSwapEyes(bool swapped)
{
    m_swapEyes = swapped;
    m_presents->requestPresent();
}

bool MpvVideoWindow::toggleSwapEyes()
{
    if (!isStereoMode(m_stereoMode))
        return false;
    m_swapEyes = !m_swapEyes;
    showOverlay(m_swapEyes ? QStringLiteral("Eyes: swapped") : QStringLiteral("Eyes: normal"));
    return true;
}

void MpvVideoWindow::setBaseAdvance(int value)
{
    m_sync->setBaseAdvance(value);
}

int MpvVideoWindow::baseAdvance() const
{
    return m_sync->baseAdvance();
}

bool MpvVideoWindow::syncEnabled() const
{
    return m_sync->syncEnabled();
}

int MpvVideoWindow::refreshRate() const
{
    return m_sync->refreshRate();
}

void MpvVideoWindow::setCaptionColor(int red, int green, int blue)
{
    QTimer::singleShot(0, this, [this, red, green, blue] {
        if (handle())
            applyCaptionColor(static_cast<std::uintptr_t>(winId()), red, green, blue);
    });
}

QSize MpvVideoWindow::frameSize() const
{
    return m_renderer ? m_renderer->frameSize() : QSize(0, 0);
}

void MpvVideoWindow::initializeGL()
{
    // Without a context (offscreen platform with no display) there is nothing to set up.
    if (QOpenGLContext::currentContext()) {
        initializeOpenGLFunctions();
        QOpenGLFunctions_3_3_Core *gl = this;
        m_renderer = std::make_unique<StereoRenderer>(gl);
        m_renderer->initialize();
        initEngine();
    }
    setOpacity(1.0);
    emit glReady();
    connect(this, &QOpenGLWindow::frameSwapped, this,
            [this] { m_eyes.presentDone(steadyNowNs()); });
    m_presents->requestPresent();
    m_sync->initializeDongle();
}

void MpvVideoWindow::resizeGL(int, int)
{
    // The frame buffer follows the window size in paintGL.
}

void MpvVideoWindow::paintGL()
{
    if (!m_engine || !m_engine->hasRenderContext() || !m_renderer)
        return;
    const qreal ratio = devicePixelRatio();
    const QSize pixels(static_cast<int>(width() * ratio), static_cast<int>(height() * ratio));
    const bool fullScreen = windowStates().testFlag(Qt::WindowFullScreen);
    const QSize frame = frameSizeFor(pixels.width(), pixels.height(), fullScreen);
    if (m_renderer->ensureFrame(frame))
        m_renderPending.store(true);
    // Entering or leaving 3D changes how the engine fills the frame buffer.
    if (m_picture.follow(m_stereoMode, m_engine.get()))
        m_renderPending.store(true);
    const QRect eyeRect = eyeRectFor(m_stereoMode, m_picture.frameDisplaySize(), pixels);
    m_renderer->setSubtitleText(m_picture.subtitleText());
    const bool swapped = m_swapEyes && isStereoMode(m_stereoMode);

    // Where the picture goes to the screen as it is, the engine draws straight into the window:
    // a full-window pass through the frame buffer would cost about half again the engine's own
    // render on every frame. The frame buffer is drawn again once it is needed.
    const bool direct = !isStereoMode(m_stereoMode) && frame == pixels;
    if (!direct && m_frameBufferStale) {
        m_frameBufferStale = false;
        m_renderPending.store(true);
    }

    // The eye is chosen as the pass starts, before the engine's render lengthens it: the lead
    // it keeps for passes with a render covers that.
    const RefreshEyeSequencer::Choice eye =
        m_eyes.choose(m_sync->monitor()->latestBlank(), steadyNowNs(), m_presentedFrames,
                      direct || m_renderPending.load());
    m_presentedEye = eye.eye ^ (swapped ? 1 : 0);
    m_presentedRefresh = eye.refresh;

    // The engine draws first, so a present shows the newest frame at once: presents happen only
    // when something changed, and a frame held back for the next one would stay hidden.
    if (direct) {
        m_renderPending.store(false);
        m_frameBufferStale = true;
        m_engine->renderInto(defaultFramebufferObject(), pixels.width(), pixels.height());
        noteEngineRender();
    } else {
        if (m_renderPending.exchange(false)) {
            m_renderer->beginEngineFrame();
            m_engine->renderInto(m_renderer->frameBuffer(), frame.width(), frame.height());
            noteEngineRender();
        }
        m_renderer->present(defaultFramebufferObject(), pixels, eyeRect, m_stereoMode,
                            m_presentedEye, swapped);
    }
    if (!m_mediaLoaded)
        paintIdleHint(this);
    ++m_presentedFrames;
    m_presents->presented();
    if (m_firstFrameTrace == FirstFrameTrace::AwaitingPresent) {
        m_firstFrameTrace = FirstFrameTrace::Done;
        qCDebug(lcVideo) << "first frame presented";
    }
}

void MpvVideoWindow::noteEngineRender()
{
    ++m_engineRenders;
    if (m_firstFrameTrace == FirstFrameTrace::AwaitingRender)
        m_firstFrameTrace = FirstFrameTrace::AwaitingPresent;
}

// ---- Input and overlay ------------------------------------------------------------------

bool MpvVideoWindow::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto *drag = static_cast<QDragMoveEvent *>(event);
        if (!drag->mimeData())
            return false;
        if (dropTextFrom(drag->mimeData()).isEmpty()) {
            drag->ignore();
        } else {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        }
        return true;
    }
    case QEvent::DragLeave:
        event->accept();
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QString text = dropTextFrom(drop->mimeData());
        if (text.isEmpty()) {
            drop->ignore();
        } else {
            emit droppedUrl(text);
            drop->setDropAction(Qt::CopyAction);
            drop->accept();
        }
        return true;
    }
    case QEvent::Resize:
        // The frame buffer follows the new size on the next present.
        m_presents->requestPresent();
        return QOpenGLWindow::event(event);
    case QEvent::Move: {
        const bool handled = QOpenGLWindow::event(event);
        // The window may now be on another monitor, whose blanks the sync thread must follow.
        m_sync->queueMonitorCheck();
        return handled;
    }
    default:
        return QOpenGLWindow::event(event);
    }
}

bool MpvVideoWindow::nativeEvent(const QByteArray &eventType, void *message, qintptr *result)
{
    m_sync->nativeEvent(eventType, message, result);
    return QOpenGLWindow::nativeEvent(eventType, message, result);
}

void MpvVideoWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        emit spaceKeyPressed();
        break;
    case Qt::Key_Escape:
        if (windowStates().testFlag(Qt::WindowFullScreen))
            showNormal();
        emit escapeKeyPressed();
        break;
    case Qt::Key_Left:
        emit leftKeyPressed();
        break;
    case Qt::Key_Up:
        emit upKeyPressed();
        break;
    case Qt::Key_Right:
        emit rightKeyPressed();
        break;
    case Qt::Key_Down:
        emit downKeyPressed();
        break;
    default:
        QOpenGLWindow::keyPressEvent(event);
        return;
    }
    event->accept();
}

void MpvVideoWindow::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void MpvVideoWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void MpvVideoWindow::showOverlay(const QString &text)
{
    if (!m_overlay)
        m_overlay =
            std::make_unique<OverlayMessage>(this, [this] { m_presents->requestPresent(); });
    m_overlay->show(text);
}

void MpvVideoWindow::show3DModeMessage(const QString &mode)
{
    showOverlay(QStringLiteral("3D Mode: %1").arg(mode));
}

void MpvVideoWindow::showBaseAdvanceMessage(int value)
{
    showOverlay(QStringLiteral("Base Advance: %1").arg(value));
}

void MpvVideoWindow::showVolumeMessage(int volume)
{
    showOverlay(QStringLiteral("Volume: %1").arg(volume));
}

void MpvVideoWindow::showMessage(const QString &text)
{
    showOverlay(text);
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
    if (m_mediaLoaded)
        setTitle(rateTitle());
}

QString MpvVideoWindow::rateTitle() const
{
    // Only a rate measured on the display's own blanks is shown; a stand-in timer's figure or no
    // measurement yet would be a wrong number.
    const int rate = refreshRate();
    const bool measured = rate > 0 && m_sync->monitor()->rateFromDisplay();
    return QStringLiteral("Tandemvue\tFPS: %1")
        .arg(measured ? QString::number(rate) : QStringLiteral("—"));
}

void MpvVideoWindow::stopRateTitle()
{
    if (m_titleTimer)
        m_titleTimer->stop();
    setTitle(kPlainTitle);
}
