#include "playback_model.h"

#include "mpv_engine.h"
#include "stream_format.h"

#include <mpv/client.h>

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace {

QString openingText(bool local)
{
    return local ? QStringLiteral("Opening file…") : QStringLiteral("Opening stream…");
}

} // namespace

PlaybackModel::PlaybackModel(QObject *parent) : QObject(parent), m_engine(MpvEngine::create())
{
    qRegisterMetaType<PlayerStatus>();
    if (m_engine)
        m_engine->setWakeupCallback(&PlaybackModel::onEngineWakeup, this);
}

PlaybackModel::~PlaybackModel()
{
    emit engineClosing();
    if (m_engine) {
        // No callback may reach a model that is going away.
        m_engine->setWakeupCallback(nullptr, nullptr);
        m_engine.reset();
    }
}

void PlaybackModel::setVideoOutputReady(bool ready)
{
    m_outputReady = ready;
}

// ---- Engine events ------------------------------------------------------------------------

void PlaybackModel::onEngineWakeup(void *self)
{
    auto *model = static_cast<PlaybackModel *>(self);
    if (model->m_eventsQueued.exchange(true))
        return;
    QMetaObject::invokeMethod(
        model,
        [model] {
            model->m_eventsQueued.store(false);
            model->processEngineEvents();
        },
        Qt::QueuedConnection);
}

void PlaybackModel::processEngineEvents()
{
    while (m_engine) {
        mpv_event *event = m_engine->nextEvent();
        if (!event || event->event_id == MPV_EVENT_NONE)
            break;
        switch (event->event_id) {
        case MPV_EVENT_START_FILE:
            emit playbackStateChanged(false);
            emit statusChanged(PlayerStatus::Opening, openingText(m_lastInputIsLocal));
            break;
        case MPV_EVENT_END_FILE: {
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            handleEndOfFile(end ? end->reason : -1, end ? end->error : 0);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            handleFileLoaded();
            break;
        case MPV_EVENT_SEEK:
            m_seeking = true;
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            emit playbackRestarted();
            if (m_seeking) {
                m_seeking = false;
                emit seeked(position());
            }
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *change = static_cast<const mpv_event_property *>(event->data);
            const QByteArray name = change && change->name ? change->name : "";
            // libmpv asks for no render once it is idle, so a stopped file's last picture
            // would stay up for good; one more render clears the window.
            if (name == "idle-active")
                emit redrawNeeded();
            if (name == "pause" || name == "idle-active")
                emit playbackStateChanged(isPlaying());
            if (change)
                emit enginePropertyChanged(*change);
            break;
        }
        default:
            break;
        }
    }
}

void PlaybackModel::setMediaLoaded(bool loaded)
{
    if (m_mediaLoaded == loaded)
        return;
    m_mediaLoaded = loaded;
    emit mediaLoadedChanged(loaded);
}

void PlaybackModel::handleEndOfFile(int reason, int error)
{
    setMediaLoaded(false);
    emit playbackStateChanged(false);
    if (reason == MPV_END_FILE_REASON_ERROR)
        emit statusChanged(PlayerStatus::Failed,
                           QStringLiteral("Playback error: %1").arg(MpvEngine::errorText(error)));
}

void PlaybackModel::handleFileLoaded()
{
    setMediaLoaded(true);
    QMetaObject::invokeMethod(
        this, [this] { emit redrawNeeded(); }, Qt::QueuedConnection);
    emit statusChanged(PlayerStatus::Opened, m_lastInputIsLocal ? QStringLiteral("File opened")
                                                                : QStringLiteral("Stream opened"));
    // A title that arrives after the next load has begun belongs to the previous item.
    const quint64 load = m_loadCount;
    const QString given = m_title.trimmed();
    if (given.isEmpty())
        QTimer::singleShot(220, this, [this, load] {
            if (load == m_loadCount)
                reportMediaTitle();
        });
    else
        QTimer::singleShot(200, this, [this, load, given] {
            if (load == m_loadCount)
                emit statusChanged(PlayerStatus::Opened, given);
        });
}

void PlaybackModel::reportMediaTitle()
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
        title = m_lastInput;
    if (!title.isEmpty())
        emit statusChanged(PlayerStatus::Opened, title);
}

// ---- Playback operations ------------------------------------------------------------------

void PlaybackModel::loadMedia(const QString &text)
{
    if (!engineReady())
        return;
    const QUrl url = QUrl::fromUserInput(text);
    const bool local = url.isLocalFile() || url.scheme().isEmpty() ||
                       url.scheme().toLower() == QLatin1String("file");
    ++m_loadCount;
    m_lastInput = text;
    m_lastInputIsLocal = local;
    emit statusChanged(PlayerStatus::Opening, openingText(local));
    const QByteArray format = ytdlFormatFor(m_streamQuality).toUtf8();
    m_engine->command({"set", "ytdl-format", format.constData()});
    const QByteArray target = text.toUtf8();
    m_engine->command({"loadfile", target.constData(), "replace"});
    m_engine->command({"set", "pause", "no"});
    emit redrawNeeded();
}

void PlaybackModel::setStreamQuality(const QString &quality)
{
    m_streamQuality = normalizeStreamQuality(quality);
}

void PlaybackModel::resume()
{
    if (m_engine)
        m_engine->command({"set", "pause", "no"});
}

void PlaybackModel::pause()
{
    if (m_engine)
        m_engine->command({"set", "pause", "yes"});
}

void PlaybackModel::togglePause()
{
    if (m_engine)
        m_engine->command({"cycle", "pause"});
}

void PlaybackModel::stop()
{
    ++m_loadCount;
    setMediaLoaded(false);
    if (m_engine) {
        m_engine->command({"stop"});
        emit redrawNeeded();
    }
}

void PlaybackModel::seekTo(double seconds)
{
    if (m_engine)
        m_engine->setDouble("time-pos", seconds);
}

double PlaybackModel::position() const
{
    return m_engine ? m_engine->readDouble("time-pos").value_or(0.0) : 0.0;
}

double PlaybackModel::duration() const
{
    return m_engine ? m_engine->readDouble("duration").value_or(0.0) : 0.0;
}

bool PlaybackModel::isPaused() const
{
    return m_engine ? m_engine->readFlag("pause").value_or(true) : true;
}

bool PlaybackModel::isPlaying() const
{
    if (!m_engine)
        return false;
    const auto paused = m_engine->readFlag("pause");
    const auto idle = m_engine->readFlag("idle-active");
    return paused && idle && !*paused && !*idle;
}

bool PlaybackModel::hasVideo() const
{
    if (!m_engine)
        return false;
    const QString video = m_engine->readString("vid");
    return !video.isEmpty() && video != QLatin1String("no");
}

void PlaybackModel::setVolume(int volume)
{
    const int level = std::clamp(volume, 0, 100);
    const bool changed = level != m_volume;
    m_volume = level;
    applyVolume();
    if (changed)
        emit volumeChanged(level);
}

void PlaybackModel::setMuted(bool muted)
{
    const bool changed = muted != m_muted;
    m_muted = muted;
    // Until a level has been set the engine keeps its own start volume; a mute still silences.
    if (m_volumeSent || muted)
        applyVolume();
    if (changed)
        emit mutedChanged(muted);
}

void PlaybackModel::applyVolume()
{
    m_volumeSent = true;
    if (m_engine)
        m_engine->setDouble("volume", m_muted ? 0.0 : 100.0 * std::sqrt(m_volume / 100.0));
}

double PlaybackModel::engineVolume() const
{
    return m_engine ? m_engine->readDouble("volume").value_or(0.0) : 0.0;
}

void PlaybackModel::setYtDlpPath(const QString &path)
{
    const QString key = QStringLiteral("ytdl_hook-ytdl_path");
    if (path.isEmpty())
        m_scriptOptions.remove(key);
    else
        m_scriptOptions.insert(key, path);
    if (m_engine)
        m_engine->setStringMap("script-opts", m_scriptOptions);
}

void PlaybackModel::setYtDlpOption(const QString &name, const QString &value)
{
    if (value.isEmpty())
        m_ytDlpOptions.remove(name);
    else
        m_ytDlpOptions.insert(name, value);
    if (m_engine)
        m_engine->setStringMap("ytdl-raw-options", m_ytDlpOptions);
}

QString PlaybackModel::engineProperty(const char *name) const
{
    return m_engine ? m_engine->readString(name) : QString();
}

void PlaybackModel::clearLastInput()
{
    m_lastInput.clear();
    m_lastInputIsLocal = false;
}

void PlaybackModel::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    emit titleChanged(title);
}
