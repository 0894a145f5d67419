#include "playback_model.h"

#include "engine_views.h"
#include "error_sentences.h"
#include "mpv_engine.h"
#include "player_log.h"
#include "resume_store.h"
#include "stream_format.h"
#include "view_pairing.h"

#include <mpv/client.h>

#include <QFileInfo>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

QString openingText(bool local)
{
    return local ? QStringLiteral("Opening file…") : QStringLiteral("Opening stream…");
}

} // namespace

// The engine's warnings and errors kept for one load: enough for the opening's, of any source.
constexpr qsizetype kLoadLogLines = 64;

// A pair of views that ends this far before the file does has lost its second view there.
constexpr double kEarlyEndSeconds = 0.5;
// Decoding errors right after a seek (pictures that refer to ones before it) say nothing about
// the views.
constexpr int kFramesBeforeErrorsCount = 5;

// While a file plays its place is kept this often, so that a crash loses little.
constexpr int kPlaceIntervalMs = 5000;

PlaybackModel::PlaybackModel(QObject *parent) : QObject(parent), m_engine(MpvEngine::create())
{
    qRegisterMetaType<PlayerStatus>();
    connect(this, &PlaybackModel::statusChanged, this,
            [this](PlayerStatus status, const QString &text) {
                m_status = status;
                m_statusText = text;
            });
    if (m_engine) {
        m_engine->setWakeupCallback(&PlaybackModel::onEngineWakeup, this);
        // Asked once, before anything opens (a synchronous read).
        m_engineDecodesViews = ffmpegDecodesViews(m_engine->readString("ffmpeg-version"));
        m_views = std::make_unique<ViewPairing>(m_engine.get());
    }
    m_placeTimer = new QTimer(this);
    m_placeTimer->setInterval(kPlaceIntervalMs);
    connect(m_placeTimer, &QTimer::timeout, this, [this] {
        if (isPlaying())
            rememberPlace();
    });
}

PlaybackModel::~PlaybackModel()
{
    rememberPlace();
    emit engineClosing();
    if (m_engine) {
        // No callback may reach a model that is going away.
        m_engine->setWakeupCallback(nullptr, nullptr);
        m_engine.reset();
    }
}

void PlaybackModel::setVideoOutputReady(bool ready)
{
    // The engine forgets the file's duration once its video output goes: keep the place first.
    if (!ready)
        rememberPlace();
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
        if (!event || event->event_id == MPV_EVENT_NONE) {
            // libmpv hands out its log lines after its other events: the lines that say why a
            // load failed come after the load's end.
            if (m_failedLoad)
                reportFailure(*std::exchange(m_failedLoad, std::nullopt));
            break;
        }
        switch (event->event_id) {
        case MPV_EVENT_LOG_MESSAGE: {
            const auto *line = static_cast<const mpv_event_log_message *>(event->data);
            if (!line || !line->text)
                break;
            const QString text = QString::fromUtf8(line->text).trimmed();
            // A line without words says nothing (the yt-dlp hook logs yt-dlp's empty error output
            // as one, right before the line that says what went wrong).
            if (text.isEmpty())
                break;
            // Bounded: a file that plays on may warn for as long as it plays.
            if (m_loadLog.size() >= kLoadLogLines)
                m_loadLog.removeFirst();
            m_loadLog.append(
                (QString::fromUtf8(line->prefix ? line->prefix : "") + QStringLiteral(": ") + text)
                    .left(400));
            // A decoding error while two views are paired may leave one view's picture stale
            // (the decoder conceals a broken picture with an older one): the base view alone
            // is never a wrong pair.
            if (m_views && m_views->bothShown() && !m_seeking && !m_seekTarget &&
                m_framesSinceRestart >= kFramesBeforeErrorsCount &&
                line->log_level <= MPV_LOG_LEVEL_ERROR &&
                qstrncmp(line->prefix ? line->prefix : "", "ffmpeg/video", 12) == 0) {
                qCInfo(lcPlayer).noquote() << "the pair of views is given up:" << text;
                m_views->lostWhilePlaying();
                emit viewsShown(false, true);
            }
            // The engine's own word that the file's sound has nowhere to go; once per file.
            if (m_awaitingAudioNotice && text.contains(QLatin1String("audio device")) &&
                text.contains(QLatin1String("no sound"))) {
                m_awaitingAudioNotice = false;
                emit notice(problemSentence(PlaybackProblem::NoAudioDevice));
            }
            break;
        }
        case MPV_EVENT_START_FILE:
            // A failure of the load before this one is said with the lines there are.
            if (m_failedLoad)
                reportFailure(*std::exchange(m_failedLoad, std::nullopt));
            m_opening = true;
            m_seekTarget.reset();
            emit playbackStateChanged(false);
            emit statusChanged(PlayerStatus::Opening, openingText(m_lastInputIsLocal));
            break;
        case MPV_EVENT_END_FILE: {
            m_seekTarget.reset();
            const auto *end = static_cast<const mpv_event_end_file *>(event->data);
            handleEndOfFile(end ? end->reason : -1, end ? end->error : 0);
            break;
        }
        case MPV_EVENT_FILE_LOADED:
            handleFileLoaded();
            break;
        case MPV_EVENT_SET_PROPERTY_REPLY:
        case MPV_EVENT_COMMAND_REPLY:
            m_engine->takeReply(*event);
            break;
        case MPV_EVENT_SEEK:
            m_seeking = true;
            break;
        case MPV_EVENT_PLAYBACK_RESTART:
            // The engine has played from the target: that is the place until its next report.
            if (m_seekTarget) {
                m_knownPosition = position();
                m_positionKnown = true;
            }
            m_seekTarget.reset();
            m_framesSinceRestart = 0;
            emit playbackRestarted();
            if (m_seeking) {
                m_seeking = false;
                emit seeked(position());
            }
            break;
        case MPV_EVENT_PROPERTY_CHANGE: {
            const auto *change = static_cast<const mpv_event_property *>(event->data);
            const QByteArray name = change && change->name ? change->name : "";
            if (change && change->format == MPV_FORMAT_FLAG && change->data) {
                const bool on = *static_cast<const int *>(change->data) != 0;
                if (name == "pause")
                    m_paused = on;
                else if (name == "idle-active")
                    m_idle = on;
            }
            // libmpv asks for no render once it is idle, so a stopped file's last picture
            // would stay up for good; one more render clears the window.
            if (name == "idle-active")
                emit redrawNeeded();
            if (name == "pause" || name == "idle-active")
                emit playbackStateChanged(isPlaying());
            if (change) {
                onPropertyChange(name, change->data, change->format);
                takePictureProperty(name, change->data, change->format);
            }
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
    m_opening = false;
    setMediaLoaded(false);
    m_placeTimer->stop();
    emit playbackStateChanged(false);
    if (reason != MPV_END_FILE_REASON_ERROR)
        return;
    m_openingStart.reset();
    m_resumingAt.reset();
    m_failedLoad = error;
}

void PlaybackModel::reportFailure(int error)
{
    FailureClue clue;
    clue.input = m_lastInput;
    clue.local = m_lastInputIsLocal;
    clue.engineError = MpvEngine::errorText(error);
    clue.logLines = m_loadLog;
    emit statusChanged(PlayerStatus::Failed, failureSentence(clue));
    emit redrawNeeded();
}

void PlaybackModel::failOpening(const QString &sentence)
{
    emit statusChanged(PlayerStatus::Failed, sentence);
    emit redrawNeeded();
}

void PlaybackModel::onPropertyChange(const QByteArray &name, const void *data, int format)
{
    if (name == "track-list" && format == MPV_FORMAT_NODE && data) {
        // Kept whole for the presenter too (pictureParams).
        m_picture.trackList = MpvEngine::nodeToVariant(data).toList();
        m_tracks = mediaTracksFrom(m_picture.trackList);
        emit tracksChanged();
    } else if (name == "time-pos" || name == "duration") {
        const bool known = format == MPV_FORMAT_DOUBLE && data;
        (name == "time-pos" ? m_positionKnown : m_durationKnown) = known;
        // The last known value stays, for when the engine no longer knows (its output gone).
        if (known)
            (name == "time-pos" ? m_knownPosition : m_knownDuration) =
                *static_cast<const double *>(data);
    } else if (name == "volume") {
        if (format == MPV_FORMAT_DOUBLE && data)
            m_engineVolume = *static_cast<const double *>(data);
    } else if (name == "frame-drop-count" || name == "decoder-frame-drop-count") {
        const qint64 count =
            format == MPV_FORMAT_INT64 && data ? *static_cast<const std::int64_t *>(data) : 0;
        (name == "frame-drop-count" ? m_outputDrops : m_decoderDrops) = count;
    } else if (name == "media-title") {
        m_mediaTitle = format == MPV_FORMAT_STRING && data
                           ? QString::fromUtf8(*static_cast<char *const *>(data)).trimmed()
                           : QString();
        emit displayNameChanged();
    } else if (name == "eof-reached" && format == MPV_FORMAT_FLAG && data) {
        const bool reached = *static_cast<const int *>(data) != 0;
        // The pair ends where the second view stops coming: the rest of the file plays on
        // from there, its base view alone.
        if (reached && !m_endReached && m_mediaLoaded && m_views && m_views->bothShown() &&
            m_durationKnown && m_knownPosition < m_knownDuration - kEarlyEndSeconds) {
            qCInfo(lcPlayer) << "the pair of views ended at" << m_knownPosition << "of"
                             << m_knownDuration << "s: the base view plays on";
            m_views->lostWhilePlaying();
            emit viewsShown(false, true);
            m_engine->setDouble("time-pos", m_knownPosition);
            m_engine->command({"set", "pause", "no"});
            return;
        }
        if (reached && !m_endReached && m_mediaLoaded) {
            m_endReached = true;
            // Watched to the end: the next open starts from the beginning.
            if (m_resume && m_lastInputIsLocal)
                m_resume->forget(m_lastInput);
            emit endReached();
        } else if (!reached) {
            m_endReached = false;
        }
    }
}

void PlaybackModel::takePictureProperty(const QByteArray &name, const void *data, int format)
{
    const auto text = [&] {
        return format == MPV_FORMAT_STRING && data
                   ? QString::fromUtf8(*static_cast<char *const *>(data))
                   : QString();
    };
    const auto number = [&] {
        return format == MPV_FORMAT_DOUBLE && data ? *static_cast<const double *>(data) : 0.0;
    };
    if (name == "dwidth" || name == "dheight") {
        const int value = format == MPV_FORMAT_INT64 && data
                              ? int(std::clamp<std::int64_t>(
                                    *static_cast<const std::int64_t *>(data), 0, 1 << 20))
                              : 0;
        if (name == "dwidth")
            m_picture.displaySize.setWidth(value);
        else
            m_picture.displaySize.setHeight(value);
        emit pictureChanged(PictureChange::DisplaySize);
    } else if (name == "sub-text") {
        m_picture.subtitleText = text().trimmed();
        emit pictureChanged(PictureChange::SubtitleText);
    } else if (name == "sub-visibility") {
        if (format != MPV_FORMAT_FLAG || !data)
            return;
        m_picture.subtitlesVisible = *static_cast<const int *>(data) != 0;
        emit pictureChanged(PictureChange::SubtitleVisibility);
    } else if (name == "path") {
        m_picture.path = text();
        emit pictureChanged(PictureChange::Path);
    } else if (name == "track-list") {
        if (format == MPV_FORMAT_NODE && data)
            emit pictureChanged(PictureChange::Tracks);
    } else if (name == "time-pos") {
        m_picture.position = number();
        emit pictureChanged(PictureChange::Clock);
    } else if (name == "sub-delay") {
        m_picture.subtitleDelay = number();
        emit pictureChanged(PictureChange::SubtitleDelay);
    }
}

void PlaybackModel::handleFileLoaded()
{
    m_opening = false;
    m_endReached = false;
    setMediaLoaded(true);
    m_placeTimer->start();
    m_openingStart.reset();
    if (const std::optional<double> place = std::exchange(m_resumingAt, std::nullopt))
        emit resumedAt(*place);
    QMetaObject::invokeMethod(
        this, [this] { emit redrawNeeded(); }, Qt::QueuedConnection);
    // A title that arrives after the next load has begun belongs to the previous item. Taken
    // before the status goes out: a receiver may already start the next load from it.
    const quint64 load = m_loadCount;
    const QString given = m_title.trimmed();
    emit statusChanged(PlayerStatus::Opened, m_lastInputIsLocal ? QStringLiteral("File opened")
                                                                : QStringLiteral("Stream opened"));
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
    QString title = m_mediaTitle;
    if (title.isEmpty())
        title = m_picture.path.trimmed();
    if (title.isEmpty())
        title = m_lastInput;
    if (!title.isEmpty())
        emit statusChanged(PlayerStatus::Opened, title);
}

// ---- Playback operations ------------------------------------------------------------------

void PlaybackModel::pairVideoTracks(int leftTrack, int rightTrack)
{
    if (!engineReady())
        return;
    const bool pair = leftTrack > 0 && rightTrack > 0 && leftTrack != rightTrack;
    const QByteArray graph = pair ? QByteArray("[vid") + QByteArray::number(leftTrack) + "][vid" +
                                        QByteArray::number(rightTrack) + "]hstack=inputs=2[vo]"
                                  : QByteArray();
    m_videoTracksPaired = pair;
    m_engine->command({"set", "lavfi-complex", graph.constData()});
}

void PlaybackModel::pairViews(int leftView, int rightView, bool seekKeepsViews)
{
    if (!engineReady() || !m_engineDecodesViews || !m_views)
        return;
    const bool atStart = !m_startedAway && !m_seekTarget && m_knownPosition < 0.5;
    const bool both = m_views->pair(leftView, rightView, seekKeepsViews, atStart);
    if (both && m_mediaLoaded) {
        // The new option re-opens the decoder where it is, between key frames: its next
        // pictures would refer to ones it no longer has (decoding errors, which give the pair
        // up). Decoding again from a key frame avoids that; near the start of a file whose
        // container lacks the second view's parameter sets, only its first picture has them.
        const double target = seekKeepsViews ? m_knownPosition : 0.0;
        m_engine->setDouble("time-pos", target);
        m_seekTarget = target;
    }
    emit viewsShown(both, false);
}

bool PlaybackModel::viewsBothShown() const
{
    return m_views && m_views->bothShown();
}

void PlaybackModel::loadMedia(const QString &text, const MediaStart &start)
{
    if (!engineReady())
        return;
    // The file being left keeps its place.
    rememberPlace();
    const QUrl url = QUrl::fromUserInput(text);
    const bool local = url.isLocalFile() || url.scheme().isEmpty() ||
                       url.scheme().toLower() == QLatin1String("file");
    // A pair of the last file's video tracks must not reach this one's (it may have one track).
    if (m_videoTracksPaired)
        pairVideoTracks(0, 0);
    if (m_views)
        m_views->clear();
    ++m_loadCount;
    m_opening = true;
    m_lastInput = text;
    m_lastInputIsLocal = local;
    m_loadLog.clear();
    m_failedLoad.reset();
    m_awaitingAudioNotice = true;
    m_knownPosition = 0.0;
    m_knownDuration = 0.0;
    m_positionKnown = false;
    m_durationKnown = false;
    m_seekTarget.reset();
    // The engine starts the file at its place itself: no seek after the open, which a stream
    // still opening would lose.
    std::optional<double> at = start.position;
    m_openingStart = start.position ? std::optional<MediaStart>(start) : std::nullopt;
    m_resumingAt.reset();
    if (!at && local && m_resume) {
        at = m_resume->placeOf(text);
        m_resumingAt = at;
    }
    m_startedAway = at && *at > 0.0;
    QMap<QByteArray, QByteArray> options;
    if (at)
        options.insert("start", QByteArray::number(std::max(*at, 0.0), 'f', 3));
    m_playlist = local ? FolderPlaylist::forFile(ResumeStore::keyFor(text)) : FolderPlaylist();
    emit playlistChanged();
    emit statusChanged(PlayerStatus::Opening, openingText(local));
    const QByteArray format = ytdlFormatFor(m_streamQuality).toUtf8();
    m_engine->command({"set", "ytdl-format", format.constData()});
    m_engine->loadFile(text.toUtf8(), options);
    if (m_engine->command({"set", "pause", start.paused ? "yes" : "no"}))
        m_paused = start.paused;
    emit redrawNeeded();
}

std::optional<MediaStart> PlaybackModel::openingStart() const
{
    return m_opening ? m_openingStart : std::nullopt;
}

void PlaybackModel::setStreamQuality(const QString &quality)
{
    m_streamQuality = normalizeStreamQuality(quality);
}

// The engine has changed its pause when the command returns; its event confirms it later.
void PlaybackModel::resume()
{
    if (m_engine && m_engine->command({"set", "pause", "no"}))
        m_paused = false;
}

void PlaybackModel::pause()
{
    if (m_engine && m_engine->command({"set", "pause", "yes"}))
        m_paused = true;
}

void PlaybackModel::togglePause()
{
    if (m_engine && m_engine->command({"cycle", "pause"}))
        m_paused = !m_paused;
}

void PlaybackModel::stop()
{
    rememberPlace();
    m_placeTimer->stop();
    ++m_loadCount;
    m_opening = false;
    m_openingStart.reset();
    m_resumingAt.reset();
    setMediaLoaded(false);
    if (m_engine) {
        m_engine->command({"stop"});
        emit redrawNeeded();
    }
}

void PlaybackModel::seekTo(double seconds)
{
    if (!m_engine)
        return;
    viewsBeforeSeek(seconds);
    m_engine->setDouble("time-pos", seconds);
    if (m_mediaLoaded)
        m_seekTarget = seconds;
}

void PlaybackModel::viewsBeforeSeek(double target)
{
    // Before the seek: a pair that cannot follow it must not hold the engine's picture back.
    if (!m_views || !m_views->active())
        return;
    const bool before = m_views->bothShown();
    if (m_views->beforeSeek(target) != before)
        emit viewsShown(!before, false);
}

void PlaybackModel::stepFrame(bool forward)
{
    // A step back is a seek, away from the start.
    if (!forward && m_engine)
        viewsBeforeSeek(position() > 0.0 ? position() : 1.0);
    if (m_engine && m_engine->command({forward ? "frame-step" : "frame-back-step"}))
        m_paused = true;
}

namespace {

double within(double value, double lowest, double highest, double otherwise)
{
    return std::isfinite(value) ? std::clamp(value, lowest, highest) : otherwise;
}

// A delay in whole milliseconds within ±kLongestDelay; anything not a number is none.
double soundDelay(double seconds)
{
    const double longest = PlaybackModel::kLongestDelay;
    return std::round(within(seconds, -longest, longest, 0.0) * 1000.0) / 1000.0;
}

} // namespace

double PlaybackModel::setSpeed(double speed)
{
    // Two decimals: steps of a tenth add up without drifting off the marks.
    m_speed = std::round(within(speed, kSlowest, kFastest, 1.0) * 100.0) / 100.0;
    if (m_engine)
        m_engine->setDouble("speed", m_speed);
    return m_speed;
}

double PlaybackModel::setSubtitleDelay(double seconds)
{
    m_subtitleDelay = soundDelay(seconds);
    if (m_engine)
        m_engine->setDouble("sub-delay", m_subtitleDelay);
    return m_subtitleDelay;
}

double PlaybackModel::setAudioDelay(double seconds)
{
    m_audioDelay = soundDelay(seconds);
    if (m_engine)
        m_engine->setDouble("audio-delay", m_audioDelay);
    return m_audioDelay;
}

double PlaybackModel::position() const
{
    if (m_engine && m_seekTarget) {
        const double d = duration();
        return d > 0 ? std::clamp(*m_seekTarget, 0.0, d) : std::max(*m_seekTarget, 0.0);
    }
    return m_engine && m_positionKnown ? m_knownPosition : 0.0;
}

double PlaybackModel::duration() const
{
    return m_engine && m_durationKnown ? m_knownDuration : 0.0;
}

bool PlaybackModel::isPaused() const
{
    return !m_engine || m_paused;
}

bool PlaybackModel::isPlaying() const
{
    return m_engine && !m_paused && !m_idle;
}

bool PlaybackModel::hasVideo() const
{
    return m_engine && std::any_of(m_tracks.cbegin(), m_tracks.cend(), [](const MediaTrack &track) {
               return track.selected && track.type == QLatin1String("video");
           });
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

int PlaybackModel::synchronousEngineReads() const
{
    return m_engine ? m_engine->synchronousReads() : 0;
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
    emit displayNameChanged();
}

QString PlaybackModel::displayName() const
{
    if (!m_mediaLoaded)
        return QString();
    if (!m_title.trimmed().isEmpty())
        return m_title.trimmed();
    if (!m_mediaTitle.isEmpty())
        return m_mediaTitle;
    const QUrl url = QUrl::fromUserInput(m_lastInput);
    const QString name = QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).fileName();
    return name.isEmpty() ? m_lastInput : name;
}

// ---- Tracks -------------------------------------------------------------------------------

QString PlaybackModel::selectTrack(const QString &type, int id)
{
    const bool audio = type == QLatin1String("audio");
    const QString what = audio ? QStringLiteral("Audio") : QStringLiteral("Subtitles");
    if (!m_engine)
        return QString();
    const QByteArray value = id > 0 ? QByteArray::number(id) : QByteArray("no");
    m_engine->command({"set", audio ? "aid" : "sid", value.constData()});
    for (const MediaTrack &track : std::as_const(m_tracks))
        if (track.type == type && track.id == id)
            return what + QStringLiteral(": ") + trackLabel(track);
    return what + QStringLiteral(": off");
}

QString PlaybackModel::cycleTrack(const QString &type)
{
    const bool subtitles = type == QLatin1String("sub");
    const bool any = std::any_of(m_tracks.cbegin(), m_tracks.cend(),
                                 [&](const MediaTrack &track) { return track.type == type; });
    if (!any)
        return subtitles ? QStringLiteral("Subtitles: none in this file")
                         : QStringLiteral("Audio: none in this file");
    return selectTrack(type, nextTrackId(m_tracks, type, subtitles));
}

bool PlaybackModel::loadSubtitle(const QString &path)
{
    if (!m_engine || !m_mediaLoaded)
        return false;
    const QByteArray file = path.toUtf8();
    const QString name = QFileInfo(path).fileName();
    const auto done = [this, name](int error) {
        if (error < 0)
            emit notice(problemSentence(PlaybackProblem::SubtitleUnreadable, name));
        else
            emit subtitleLoaded(name);
    };
    if (!m_engine->command({"sub-add", file.constData(), "select"}, done))
        done(-1);
    return true;
}

// ---- Resume -------------------------------------------------------------------------------

void PlaybackModel::setResumeStore(std::unique_ptr<ResumeStore> store)
{
    m_resume = std::move(store);
}

void PlaybackModel::rememberPlace()
{
    // Without its video output the engine no longer tells the file's place truly.
    if (!m_resume || !m_engine || !m_outputReady || !m_mediaLoaded || !m_lastInputIsLocal ||
        m_endReached)
        return;
    // An engine that no longer knows the file (its output gone) must not erase the place.
    const double length = m_knownDuration;
    if (length <= 0)
        return;
    // A seek still under way counts as done: that is where the user asked to be.
    const double place = m_seekTarget ? std::clamp(*m_seekTarget, 0.0, length) : m_knownPosition;
    m_resume->remember(m_lastInput, place, length);
}
