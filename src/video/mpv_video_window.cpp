/*
 * Plays media through libmpv in an OpenGL window. Commands go straight to the engine, while its
 * events return through a queued call on the window's thread and become status and playback
 * signals. New frames take a separate path, from the render callback through the PresentScheduler
 * to update(). m_mediaLoaded tells the sync output and the title whether a file is up, and
 * m_loadCount marks delayed titles as stale. Settings made before the engine exists are kept in
 * members and applied later.
 */
#include "mpv_video_window.h"

#include "caption_color.h"
#include "mpv_engine.h"
#include "overlay_message.h"
#include "present_scheduler.h"
#include "stereo_renderer.h"
#include "stream_format.h"
#include "sync_output.h"
#include "vblank_monitor.h"

#include <mpv/client.h>

#include <QOpenGLContext>
#include <QScreen>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

const QString kPlainTitle = QStringLiteral("Tandemvue");

void *resolveGlFunction(void *, const char *name)
{
    // Function addresses belong to a context, so with none current the lookup answers null.
    QOpenGLContext *context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void *>(context->getProcAddress(name)) : nullptr;
}

QString openingText(bool local)
{
    return local ? QStringLiteral("Opening file…") : QStringLiteral("Opening stream…");
}

} // namespace

MpvVideoWindow::MpvVideoWindow() : QOpenGLWindow(QOpenGLWindow::NoPartialUpdate, nullptr)
{
    // Registering the type lets PlayerStatus travel through queued signal connections.
    qRegisterMetaType<PlayerStatus>();
    setSurfaceType(QSurface::OpenGLSurface);
    // CustomizeWindowHint switches off the default decorations, leaving just the ones named here,
    // without minimize or maximize buttons.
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
        // A measured rate wins over the screen's nominal one; 0.0 means that neither is known.
        if (const int measured = m_sync->refreshRate(); measured > 0)
            return measured;
        return screen() ? screen()->refreshRate() : 0.0;
    };
    m_presents = std::make_unique<PresentScheduler>(std::move(presentHooks));
    m_presents->setFrameHandler([this] {
        // The scheduler's handler can run without an engine, and a present is requested only when
        // the engine confirms a frame update.
        if (!m_engine || !m_engine->takeFrameUpdate())
            return;
        // The start-up trace marks the first present of a decoded picture of the first file.
        if (m_firstFrameTrace == FirstFrameTrace::Idle && m_mediaLoaded &&
            m_engine->nextFrameIsVideo())
            m_firstFrameTrace = FirstFrameTrace::AwaitingRender;
        m_presents->requestPresent();
    });
    // The listener holds a bare pointer to the scheduler, so the destructor has to clear it before
    // the members are destroyed.
    m_sync->monitor()->setBlankListener(
        [presents = m_presents.get()] { presents->blankFromAnyThread(); });
    connect(m_sync, &SyncOutput::donglePluggedChanged, this, &MpvVideoWindow::donglePluggedChanged);
}

MpvVideoWindow::~MpvVideoWindow()
{
    stopRateTitle();
    m_overlay.reset();
    // The monitor is stopped and its listener removed first, so no blank reaches the scheduler
    // during the teardown below.
    m_sync->stopVblankMonitor();
    m_sync->monitor()->setBlankListener({});
    m_sync->closeDongle();
    if (m_renderer || m_engine) {
        // The render context and the GL objects must go while our context is current.
        makeCurrent();
        // libmpv requires the render context to be freed before the player handle it was made
        // from.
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
    // Either failure leaves m_engine null, which the playback methods take as "do nothing" or
    // answer with a default value. Needs the window's context current, since the render context
    // looks up its GL functions through it.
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
    applySubtitleClearance();
    // Values set before the engine existed are replayed from here on; the stream quality waits for
    // loadMedia instead.
    if (m_requestedVolume)
        setVolume(*m_requestedVolume);
    if (!m_scriptOptions.isEmpty())
        m_engine->setStringMap("script-opts", m_scriptOptions);
    if (!m_ytDlpOptions.isEmpty())
        m_engine->setStringMap("ytdl-raw-options", m_ytDlpOptions);
}

// libmpv may call this on any of its threads, so it reads no events itself and only queues a call
// to the window's thread. In a burst of wakeups the first exchange returns false and queues; the
// rest see true and return.
void MpvVideoWindow::onEngineWakeup(void *self)
{
    auto *window = static_cast<MpvVideoWindow *>(self);
    if (window->m_eventsQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        window,
        [window] {
            // Cleared before the events are read, so a wakeup during the reading queues another
            // call. Cleared afterwards, a wakeup just after the last nextEvent would be swallowed
            // and its event left waiting.
            window->m_eventsQueued.store(false);
            window->processEngineEvents();
        },
        Qt::QueuedConnection);
}

void MpvVideoWindow::onRenderUpdate(void *self)
{
    // Also runs on an engine thread, where libmpv forbids calls to its API, so it just sets an
    // atomic flag and tells the scheduler.
    auto *window = static_cast<MpvVideoWindow *>(self);
    window->m_renderPending.store(true);
    window->m_presents->frameReadyFromAnyThread();
}

bool MpvVideoWindow::lastInputIsLocal() const
{
    // loadMedia sets this property; before the first load it reads as false.
    return property("vt_last_is_local").toBool();
}

void MpvVideoWindow::processEngineEvents()
{
    // Reads until the queue is empty, because one queued call may stand for many wakeups.
    while (m_engine) {
        mpv_event *event = m_engine->nextEvent();
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            emit playbackStateChanged(false);
            emit statusChanged(PlayerStatus::Opening, openingText(lastInputIsLocal()));
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            // Without event data the reason is -1, which matches no libmpv reason, so the state is
            // reset and no error is reported.
            handleEndOfFile(end ? end->reason : -1, end ? end->error : 0);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            handleFileLoaded();
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // Seeks raise this event too, so it counts only while the trace is still idle.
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
            // isPlaying() depends on both properties, so a change of either one reports the state
            // anew.
            if (name == "pause" || name == "idle-active")
                emit playbackStateChanged(isPlaying());
            // While paused no new frame may follow, so a property that m_picture takes asks for a
            // present itself.
            if (change && m_picture.takeProperty(*change, m_engine.get()))
                m_presents->requestPresent();
            break;
        }
        default:
            break;
        }
    }
}

// Runs for every end, including a file replaced by the next load, whose own FILE_LOADED event
// turns things on again. Only an error changes the status text.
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
    // Set before the monitor starts, as the sync output can ask for it through its mediaLoaded
    // hook.
    m_mediaLoaded = true;
    startRateTitle();
    m_sync->startVblankMonitor();
    updatePresentPace();
    // Queued, so the redraw comes after the current batch of events.
    QMetaObject::invokeMethod(
        this, [this] { redraw(); }, Qt::QueuedConnection);
    emit statusChanged(PlayerStatus::Opened, lastInputIsLocal() ? QStringLiteral("File opened")
                                                                : QStringLiteral("Stream opened"));
    // A title that arrives after the next load has begun belongs to the previous item.
    const quint64 load = m_loadCount;
    const QString tvTitle = property("vt_tv_title").toString().trimmed();
    // A title given in vt_tv_title takes the place of the engine's own. Either way the "opened"
    // line stands for about a fifth of a second first.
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
    // Tries the names from the most to the least readable and stops at the first that is not
    // empty; the text given to loadMedia is the last resort.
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
    // The URL serves only to tell a file from a stream; the engine gets the text as given. An
    // absolute path becomes a file URL and counts as local, while a bare host name gets an http
    // scheme and counts as a stream.
    const QUrl url = QUrl::fromUserInput(text);
    const bool local = url.isLocalFile() || url.scheme().isEmpty() ||
                       url.scheme().toLower() == QLatin1String("file");
    ++m_loadCount;
    setProperty("vt_last_input", text);
    setProperty("vt_last_is_local", local);
    emit statusChanged(PlayerStatus::Opening, openingText(local));
    // Read at each load, so a new quality takes effect with the next one. The byte arrays are
    // locals because the command takes bare pointers into them.
    const QByteArray format = ytdlFormatFor(m_streamQuality).toUtf8();
    m_engine->command({"set", "ytdl-format", format.constData()});
    const QByteArray target = text.toUtf8();
    m_engine->command({"loadfile", target.constData(), "replace"});
    // libmpv keeps its pause state across loads, so a file opened after a pause would otherwise
    // start paused.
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
    // Counting here as well drops a title still waiting for the stopped file.
    ++m_loadCount;
    // The state is reset at once, without waiting for the engine's end-of-file event, which later
    // repeats the reset.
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
    // 0.0 also stands for a position the engine cannot give, such as with nothing loaded.
    return m_engine ? m_engine->readDouble("time-pos").value_or(0.0) : 0.0;
}

double MpvVideoWindow::duration() const
{
    return m_engine ? m_engine->readDouble("duration").value_or(0.0) : 0.0;
}

bool MpvVideoWindow::isPaused() const
{
    // No engine or no answer counts as paused.
    return m_engine ? m_engine->readFlag("pause").value_or(true) : true;
}

// Not the opposite of isPaused(): an idle engine with pause off is neither paused nor playing.
bool MpvVideoWindow::isPlaying() const
{
    if (!m_engine)
        return false;
    const auto paused = m_engine->readFlag("pause");
    const auto idle = m_engine->readFlag("idle-active");
    // Both readings must exist before they are dereferenced; a missing one means not playing.
    return paused && idle && !*paused && !*idle;
}

void MpvVideoWindow::setVolume(int volume)
{
    // Remembered for an engine that does not exist yet: the stored volume is restored before
    // the first paint starts it.
    m_requestedVolume = std::clamp(volume, 0, 100);
    // The square root lifts low settings: 25 becomes 50, 50 becomes about 70.7, and 0 and 100
    // stay. engineVolume() therefore returns the curved figure, not the one passed in.
    if (m_engine)
        m_engine->setDouble("volume", 100.0 * std::sqrt(*m_requestedVolume / 100.0));
}

double MpvVideoWindow::engineVolume() const
{
    return m_engine ? m_engine->readDouble("volume").value_or(0.0) : 0.0;
}

// An empty path removes the entry. The map is kept so that initEngine can send it to an engine
// created later.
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
    // The complete map is sent, not just the changed option.
    if (m_engine)
        m_engine->setStringMap("ytdl-raw-options", m_ytDlpOptions);
}

QString MpvVideoWindow::engineProperty(const char *name) const
{
    return m_engine ? m_engine->readString(name) : QString();
}

// ---- Sync output and caption ---------------------------------------------------------------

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
    // Put off to the next turn of the event loop. The handle is tested because winId() would
    // create a native window that does not exist yet.
    QTimer::singleShot(0, this, [this, red, green, blue] {
        if (handle())
            applyCaptionColor(static_cast<std::uintptr_t>(winId()), red, green, blue);
    });
}

// ---- Rate title ---------------------------------------------------------------------------

void MpvVideoWindow::startRateTitle()
{
    // The timer is made once and reused by later files.
    if (!m_titleTimer) {
        m_titleTimer = new QTimer(this);
        m_titleTimer->setInterval(2000);
        connect(m_titleTimer, &QTimer::timeout, this, &MpvVideoWindow::refreshRateTitle);
    }
    // Set at once, as the first timeout comes two seconds later.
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
    // A measured 60 shows as "FPS: 60"; otherwise a dash stands in its place.
    return QStringLiteral("Tandemvue\tFPS: %1")
        .arg(measured ? QString::number(rate) : QStringLiteral("—"));
}

void MpvVideoWindow::stopRateTitle()
{
    if (m_titleTimer)
        m_titleTimer->stop();
    setTitle(kPlainTitle);
}
