#pragma once

#include "yt_dlp_version.h"

#include <QObject>

#include <functional>

class ProgramRun;
struct ProgramRunResult;

// Runs "yt-dlp --version" on the located copy and answers once with its version or an error
// text. Destroying the probe (with its owner) ends a running yt-dlp and answers nothing.
class YtDlpProbe : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(const YtDlpProbeResult &)>;
    static constexpr int kTimeLimitMs = 20000;

    YtDlpProbe(Callback callback, QObject *parent);

    // Before start(); for tests of a yt-dlp that never answers.
    void setTimeLimit(int milliseconds) { m_timeLimitMs = milliseconds; }
    void start();

    // The answer for a finished run, by the rules every consumer shares.
    static YtDlpProbeResult resultOf(const ProgramRunResult &run);

private:
    void answer(const YtDlpProbeResult &result);

    Callback m_callback;
    ProgramRun *m_run = nullptr;
    int m_timeLimitMs = kTimeLimitMs;
    bool m_answered = false;
};

// Starts a probe owned by parent; callback runs on the GUI thread, at most once.
YtDlpProbe *probeYtDlpVersion(QObject *parent, YtDlpProbe::Callback callback);
