/*
 * Chains a version check, the update and a second check as steps of the event loop, so the GUI
 * keeps running in between. start() probes, begin() launches the run, pollRun() asks after it on a
 * timer, and checkAfterUpdate() collects the output and probes again. Each path ends in finish(),
 * which makes the object idle before it emits the final message. m_run lives from begin() to
 * finish(), and m_before carries the first answer to that message.
 */
#include "yt_dlp_updater.h"

#include "streams_log.h"
#include "update_messages.h"
#include "update_run.h"
#include "yt_dlp_locator.h"
#include "yt_dlp_names.h"
#include "yt_dlp_probe.h"

#include <QDir>
#include <QTimer>

namespace {

QString fromStd(const std::string &text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

YtDlpUpdater::YtDlpUpdater(QObject *parent) : QObject(parent), m_poll(new QTimer(this))
{
    m_poll->setInterval(300);
    connect(m_poll, &QTimer::timeout, this, &YtDlpUpdater::pollRun);
}

// Defined here because the unique_ptr needs the complete UpdateRun, which the header only
// declares.
YtDlpUpdater::~YtDlpUpdater() = default;

void YtDlpUpdater::start()
{
    // A second start during an update is ignored, without any signal.
    if (m_running)
        return;
    m_running = true;
    report(QStringLiteral("Preparing yt-dlp update..."));
    const YtDlpLocation location = findYtDlp();
    if (!location.found()) {
        // This emits finished() before start() returns, so listeners must be connected beforehand.
        finish(QString::fromLatin1(ytDlpNames().updateNotFound));
        return;
    }
    m_program = QDir::toNativeSeparators(location.program);
    m_folder = QDir::toNativeSeparators(location.folder);
    // The version before, to tell an update from "already up to date" afterwards.
    m_probe = probeYtDlpVersion(this, [this](const YtDlpProbeResult &before) {
        // The probe is still inside its own answer() while this callback runs, so it must not be
        // deleted directly.
        m_probe->deleteLater();
        begin(before);
    });
}

void YtDlpUpdater::begin(const YtDlpProbeResult &before)
{
    // An error is kept like a version: a failed first check does not stop the update.
    m_before = before;
    m_run = makeUpdateRun();
    const UpdateRun::Start started = m_run->start(m_program.toStdString(), m_folder.toStdString());
    switch (started.outcome) {
    case UpdateRun::StartOutcome::Cancelled:
        finish(QStringLiteral("Administrator permission cancelled."));
        return;
    case UpdateRun::StartOutcome::StartFailed:
        // The text is built before finish() runs, which matters because finish() destroys m_run.
        finish(QStringLiteral("Could not start yt-dlp updater. %1")
                   .arg(fromStd(m_run->describeError(started.error))));
        return;
    case UpdateRun::StartOutcome::NoHandle:
        finish(QStringLiteral("Could not obtain updater process handle."));
        return;
    case UpdateRun::StartOutcome::Started:
        break;
    }
    report(m_run->elevated() ? QStringLiteral("Updating yt-dlp with administrator privileges...")
                             : QStringLiteral("Updating yt-dlp..."));
    m_poll->start();
}

void YtDlpUpdater::pollRun()
{
    const UpdateRun::Poll poll = m_run->poll();
    if (poll.state == UpdateRun::PollState::Running) {
        // The decision to elevate may come after the start, once the owner of the file is known.
        if (m_run->elevated())
            report(QStringLiteral("Updating yt-dlp with administrator privileges..."));
        return;
    }
    // The run has given its one final result, and another tick during the later version check
    // would poll it again.
    m_poll->stop();
    switch (poll.state) {
    case UpdateRun::PollState::WaitFailed:
        finish(QStringLiteral("Could not monitor yt-dlp updater. %1")
                   .arg(fromStd(m_run->describeError(poll.error))));
        break;
    case UpdateRun::PollState::StartFailed:
        finish(QStringLiteral("Could not start yt-dlp updater. %1")
                   .arg(fromStd(m_run->describeError(poll.error))));
        break;
    case UpdateRun::PollState::ExitCodeUnreadable:
        finish(QStringLiteral("Could not read yt-dlp updater exit code. %1")
                   .arg(fromStd(m_run->describeError(poll.error))));
        break;
    case UpdateRun::PollState::Exited:
        // The elevation tool's codes are sorted out first, so that they are not taken for an exit
        // code of yt-dlp.
        if (m_run->elevationCancelled(poll.exitCode))
            finish(QStringLiteral("Administrator permission cancelled."));
        else if (m_run->elevationRefused(poll.exitCode))
            finish(QStringLiteral("Administrator permission not granted: not authorised, or no "
                                  "authentication agent is running."));
        else
            checkAfterUpdate(poll.exitCode);
        break;
    default:
        finish(QStringLiteral("Unexpected result while waiting for yt-dlp updater."));
        break;
    }
}

void YtDlpUpdater::checkAfterUpdate(int exitCode)
{
    // Must be read before finish() releases the run and its output with it.
    const std::string printed = m_run->output();
    const QString errorLine =
        updaterErrorLine(QByteArray(printed.data(), static_cast<qsizetype>(printed.size())));
    // A failed update is only logged here; the version is still checked, and the message is made
    // from the exit code and both checks.
    if (exitCode != 0)
        qCInfo(lcStreams) << "yt-dlp updater exited with" << exitCode << errorLine;
    report(QStringLiteral("Updater finished. Checking installed version..."));
    // The values are captured by copy because this function has returned by the time the timer
    // fires.
    QTimer::singleShot(500, this, [this, exitCode, errorLine] {
        m_probe =
            probeYtDlpVersion(this, [this, exitCode, errorLine](const YtDlpProbeResult &after) {
                m_probe->deleteLater();
                // Listeners get the installed version before the final message.
                emit versionChecked(after);
                finish(updateResultMessage(exitCode, m_before, after, errorLine));
            });
    });
}

void YtDlpUpdater::report(const QString &text)
{
    if (text == m_status)
        return;
    m_status = text;
    emit statusChanged(text);
}

void YtDlpUpdater::finish(const QString &message)
{
    m_poll->stop();
    m_run.reset();
    m_running = false;
    // Cleared so that the next update's first report is not dropped as a repeat. All state is
    // reset before the signal, so a slot may call start() again.
    m_status.clear();
    emit finished(message);
}
