/*
 * Asks yt-dlp, deno and Node.js for their versions one after another, each step started from the
 * result of the one before. The chain stops with decided() as soon as the choice is settled, and
 * chooseJsRuntime() makes that choice from the outputs kept so far.
 */
#include "js_runtime_finder.h"

#include "program_run.h"
#include "streams_log.h"
#include "yt_dlp_probe.h"

#include <QStandardPaths>

namespace {

constexpr int kRuntimeTimeLimitMs = 5000;

} // namespace

JsRuntimeFinder::JsRuntimeFinder(QObject *parent) : QObject(parent) {}

void JsRuntimeFinder::start()
{
    probeYtDlpVersion(this, [this](const YtDlpProbeResult &ytDlp) {
        m_ytDlp = ytDlp;
        if (!ytDlpNeedsJsRuntime(ytDlp)) {
            emit decided(chooseJsRuntime(ytDlp, {}, {}, {}));
            return;
        }
        askDeno();
    });
}

void JsRuntimeFinder::askDeno()
{
    const QString deno = QStandardPaths::findExecutable(QStringLiteral("deno"));
    if (deno.isEmpty()) {
        askNode();
        return;
    }
    askVersion(deno, [this](const QString &output) {
        m_denoOutput = output;
        if (denoVersionUsable(output))
            emit decided(chooseJsRuntime(m_ytDlp, output, {}, {}));
        else
            askNode();
    });
}

void JsRuntimeFinder::askNode()
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    if (node.isEmpty()) {
        emit decided(chooseJsRuntime(m_ytDlp, m_denoOutput, {}, {}));
        return;
    }
    askVersion(node, [this, node](const QString &output) {
        const JsRuntimeChoice choice = chooseJsRuntime(m_ytDlp, m_denoOutput, output, node);
        if (choice.kind == JsRuntimeChoice::Kind::Missing)
            qCInfo(lcStreams) << "no usable JavaScript runtime for yt-dlp" << m_ytDlp.text;
        emit decided(choice);
    });
}

void JsRuntimeFinder::askVersion(const QString &program, std::function<void(const QString &)> then)
{
    // The finder is the parent, so destroying it ends a check still in progress without calling
    // then.
    auto *run = new ProgramRun(program, {QStringLiteral("--version")}, this);
    run->setTimeLimit(kRuntimeTimeLimitMs);
    connect(run, &ProgramRun::finished, this,
            [run, then = std::move(then)](const ProgramRunResult &result) {
                // Deletion waits for the event loop because run is still emitting the signal
                // handled here.
                run->deleteLater();
                const bool ok =
                    result.outcome == ProgramRunResult::Outcome::Exited && result.exitCode == 0;
                // A crash, a timeout, a failed start or a nonzero exit code all become an empty
                // string, which no version check accepts, so the chain moves on instead of
                // stalling.
                then(ok ? QString::fromLocal8Bit(result.standardOutput) : QString());
            });
    run->start();
}
