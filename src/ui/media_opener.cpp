#include "media_opener.h"

#include "cast_protocol.h"
#include "error_sentences.h"
#include "media_input.h"
#include "online_streams.h"
#include "outside_host.h"
#include "playback_model.h"
#include "player_settings.h"
#include "ui_log.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHostInfo>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

const char kVideoFilter[] = "Video Files (*.mp4 *.mkv *.avi *.mov *.webm *.m4v *.ts *.m2ts "
                            "*.flv);;All Files (*)";
const char kSubtitleFilter[] = "Subtitle Files (*.srt *.ass *.ssa *.vtt *.sub);;All Files (*)";

QString localFileOf(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text);
    if (url.isLocalFile())
        return url.toLocalFile();
    return QFileInfo(text).isAbsolute() ? text : QString();
}

void call(const std::function<void(const QString &)> &hook, const QString &text)
{
    if (hook)
        hook(text);
}

} // namespace

MediaOpener::MediaOpener(PlaybackModel *playback, OnlineStreams *streams, Hooks hooks,
                         QWidget *parent)
    : QObject(parent), m_playback(playback), m_streams(streams), m_hooks(std::move(hooks)),
      m_dialogParent(parent)
{}

void MediaOpener::open(const QString &input, const MediaStart &start)
{
    if (!m_playback)
        return;
    const QString t = cleanInput(input);
    if (t.isEmpty())
        return;
    const bool castItem = m_hooks.castItemOpening && m_hooks.castItemOpening();
    // A subtitle file (dropped, pasted, picked) goes to the video that plays.
    if (!castItem && openSubtitleFile(t))
        return;
    if (!castItem && m_hooks.forgetCastPlaylist)
        m_hooks.forgetCastPlaylist();
    noteOpening(t);
    // From any source (the command line, a file manager, another start, a link): a file that
    // is not there is said so, in the status line and on the picture.
    const QString missing = missingLocalFileName(t);
    if (!missing.isEmpty()) {
        failMissing(missing);
        return;
    }
    QTimer::singleShot(0, this, [this, t, start] {
        if (!m_playback || !isLoadableInput(t))
            return;
        auto load = [this, t, start] {
            call(m_hooks.loadStarting, t);
            if (m_playback)
                m_playback->loadMedia(t, start);
        };
        if (m_streams)
            m_streams->prepareLoad(t, this, load);
        else
            load();
    });
}

QString MediaOpener::openOutside(const QString &address, AddressSource source,
                                 const MediaStart &start)
{
    // Cleaned as every input is (blanks, one pair of quotes), then held to the rule.
    const AddressCheck check = checkOutsideAddress(cleanInput(address), source);
    if (!check.allowed) {
        qCInfo(lcUi) << "refused an outside address of" << check.refusal.size() << "characters";
        if (m_playback)
            m_playback->failOpening(check.refusal);
        else
            call(m_hooks.showStatus, check.refusal);
        return check.refusal;
    }
    if (check.lookupHost.isEmpty()) {
        open(check.address, start);
        return QString();
    }
    // A name is looked up first, off this thread: one that stands for this machine's own
    // services is refused as its address would be. A name that does not resolve goes on to
    // the engine, which says so itself.
    std::function<void(const QJsonObject &)> reply;
    if (source == AddressSource::Cast && m_hooks.castReplyLater)
        reply = m_hooks.castReplyLater();
    const QString refusal =
        problemSentence(PlaybackProblem::RefusedAddress, shortenedAddress(cleanInput(address)));
    QHostInfo::lookupHost(
        check.lookupHost, this, [this, check, start, reply, refusal](const QHostInfo &info) {
            if (!OutsideHost::anyLocalOnly(info.addresses())) {
                open(check.address, start);
                return;
            }
            qCInfo(lcUi) << "refused an outside address whose host is this machine's own";
            call(m_hooks.showStatus, refusal);
            if (reply)
                reply(castRefusedAddressReply(refusal));
        });
    return QString();
}

bool MediaOpener::openTyped(const QString &text)
{
    const QString t = cleanInput(text);
    call(m_hooks.showAddress, t);
    if (!isLoadableInput(t)) {
        // The text stays in the field to be corrected.
        const QString missing = missingLocalFileName(t);
        if (!missing.isEmpty())
            failMissing(missing);
        return false;
    }
    open(t);
    PlayerSettings::setLastUrl(t);
    return true;
}

void MediaOpener::follow(const QString &file)
{
    if (!m_playback)
        return;
    noteOpening(file);
    call(m_hooks.loadStarting, file);
}

bool MediaOpener::openSubtitleFile(const QString &text)
{
    const QString path = localFileOf(text);
    if (path.isEmpty() || !isSubtitleFileName(path) || !QFileInfo(path).isFile())
        return false;
    if (!m_playback || !m_playback->mediaLoaded()) {
        call(m_hooks.showProblem,
             problemSentence(PlaybackProblem::SubtitleWithoutVideo, QFileInfo(path).fileName()));
        return true;
    }
    m_playback->loadSubtitle(path);
    return true;
}

void MediaOpener::reopenStream()
{
    if (!m_playback)
        return;
    const QString lastInput = m_playback->lastInput();
    if (m_playback->lastInputIsLocal() || lastInput.isEmpty())
        return;
    // A reload still opening keeps the place it set out to restore: the engine's position
    // means nothing until the stream is open again.
    const MediaStart start = m_playback->openingStart().value_or(
        MediaStart{m_playback->position(), m_playback->isPaused()});
    m_playback->loadMedia(lastInput, start);
}

void MediaOpener::chooseFile()
{
    if (!m_playback)
        return;
    const QString start = openDialogStartFolder(PlayerSettings::lastOpenDir(),
                                                PlayerSettings::lastUrl(), QDir::homePath());
    const QString file = QFileDialog::getOpenFileName(m_dialogParent, QStringLiteral("Open Video"),
                                                      start, QLatin1String(kVideoFilter));
    if (!file.isEmpty())
        open(QDir::toNativeSeparators(file));
}

void MediaOpener::chooseSubtitleFile()
{
    QString start = PlayerSettings::lastOpenDir();
    if (m_playback && m_playback->lastInputIsLocal())
        start = QFileInfo(localFileOf(m_playback->lastInput())).absolutePath();
    const QString file = QFileDialog::getOpenFileName(
        m_dialogParent, QStringLiteral("Load Subtitles"), start, QLatin1String(kSubtitleFilter));
    if (file.isEmpty())
        return;
    // A file the dialog let through under another name still goes to the video.
    if (!openSubtitleFile(file) && m_playback && m_playback->mediaLoaded())
        m_playback->loadSubtitle(file);
}

void MediaOpener::noteOpening(const QString &input)
{
    m_playback->setTitle(QString());
    call(m_hooks.showAddress, input);
    PlayerSettings::setLastUrl(input);
    const QString folder = existingLocalFolderOf(input);
    if (!folder.isEmpty())
        PlayerSettings::setLastOpenDir(folder);
}

void MediaOpener::failMissing(const QString &name)
{
    if (m_playback)
        m_playback->failOpening(problemSentence(PlaybackProblem::MissingFile, name));
}
