/*
 * Runs the located program with "--version" under a time limit and turns the outcome into a
 * version or an error text. start() leads through the finished signal to resultOf() and then
 * answer(), which passes on the first result only. A missing program skips the run but reaches the
 * same answer() through a timer.
 */
#include "yt_dlp_probe.h"

#include "program_run.h"
#include "streams_log.h"
#include "yt_dlp_locator.h"
#include "yt_dlp_names.h"

#include <QRegularExpression>
#include <QTimer>

YtDlpProbe::YtDlpProbe(Callback callback, QObject *parent)
    : QObject(parent), m_callback(std::move(callback))
{}

void YtDlpProbe::start()
{
    const YtDlpLocation location = findYtDlp();
    if (!location.found()) {
        // Answered on the next turn, like every other answer, so callers see one order.
        QTimer::singleShot(0, this, [this] {
            answer(YtDlpProbeResult::error(QString::fromLatin1(ytDlpNames().probeNotFound)));
        });
        return;
    }
    m_run = new ProgramRun(location.program, {QStringLiteral("--version")}, this);
    m_run->setWorkingDirectory(location.folder);
    m_run->setTimeLimit(m_timeLimitMs);
    // The run is still emitting its signal here, so it is deleted later rather than at once.
    connect(m_run, &ProgramRun::finished, this, [this](const ProgramRunResult &run) {
        m_run->deleteLater();
        m_run = nullptr;
        answer(resultOf(run));
    });
    m_run->start();
}

YtDlpProbeResult YtDlpProbe::resultOf(const ProgramRunResult &run)
{
    using Outcome = ProgramRunResult::Outcome;
    // The exit code and output are looked at only for a run that exited by itself.
    switch (run.outcome) {
    case Outcome::FailedToStart:
        return YtDlpProbeResult::error(
            QStringLiteral("failed to start yt-dlp: %1").arg(run.startError));
    case Outcome::TimedOut:
        return YtDlpProbeResult::error(QStringLiteral("yt-dlp timed out"));
    case Outcome::Crashed:
        return YtDlpProbeResult::error(QStringLiteral("yt-dlp crashed"));
    case Outcome::Exited:
        break;
    }
    if (run.exitCode != 0)
        return YtDlpProbeResult::error(QStringLiteral("yt-dlp failed (exit %1)").arg(run.exitCode));
    // Only standard output carries the version; warnings go to standard error.
    const QString output = QString::fromLocal8Bit(run.standardOutput).trimmed();
    if (output.isEmpty())
        return YtDlpProbeResult::error(QStringLiteral("yt-dlp returned no output"));
    static const QRegularExpression lineBreaks(QStringLiteral("[\\r\\n]+"));
    // "2025.11.12\r\nmore" gives "2025.11.12"; a run of line breaks counts as one separator.
    const QString first = output.split(lineBreaks, Qt::SkipEmptyParts).value(0, output).trimmed();
    if (isYtDlpVersionLine(first))
        return YtDlpProbeResult::version(first);
    constexpr int shown = 60;
    // A line of 80 characters is shown as its first 60 and an ellipsis; one of exactly 60 stays
    // whole.
    const QString cut = first.size() > shown ? first.left(shown) + QChar(0x2026) : first;
    return YtDlpProbeResult::error(QStringLiteral("yt-dlp returned no version: %1").arg(cut));
}

void YtDlpProbe::answer(const YtDlpProbeResult &result)
{
    if (m_answered)
        return;
    // Set before the callback, so that nothing the callback sets off can answer again.
    m_answered = true;
    if (!result.isVersion)
        qCInfo(lcStreams) << "yt-dlp version check:" << result.text;
    // Calling an empty std::function would throw.
    if (m_callback)
        m_callback(result);
}

YtDlpProbe *probeYtDlpVersion(QObject *parent, YtDlpProbe::Callback callback)
{
    auto *probe = new YtDlpProbe(std::move(callback), parent);
    probe->start();
    return probe;
}
