// What yt-dlp, deno and node print when asked for their versions.
//
// Input: the first byte picks how the run ended, the rest is its standard output.
#include "fuzz_check.h"

#include "js_runtime.h"
#include "program_run.h"
#include "yt_dlp_probe.h"
#include "yt_dlp_version.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = fuzzBytes(data, size);
    const QByteArray output = input.mid(1);
    const QString text = QString::fromUtf8(output);

    ProgramRunResult run;
    const int pick = input.isEmpty() ? 0 : uchar(input.at(0));
    run.outcome = ProgramRunResult::Outcome(pick % 4);
    run.exitCode = pick / 4 % 3 == 0 ? 0 : pick - 128;
    run.standardOutput = output.left(ProgramRun::kOutputLimit);
    run.startError = text.left(100);
    const YtDlpProbeResult result = YtDlpProbe::resultOf(run);
    FUZZ_CHECK(!result.text.isEmpty());
    if (result.isVersion) {
        FUZZ_CHECK(isYtDlpVersionLine(result.text));
        FUZZ_CHECK(!result.text.contains(QLatin1Char('\n')));
    } else {
        // An error text fits a status line however long the output was.
        FUZZ_CHECK(result.text.size() <= 200);
    }

    // A version is plain ASCII: the date is compared as numbers.
    const bool versionLine = isYtDlpVersionLine(text.trimmed());
    if (ytDlpVersionAtLeast(text, 2025, 11, 12))
        FUZZ_CHECK(versionLine);
    if (versionLine) {
        for (const QChar c : text.trimmed())
            FUZZ_CHECK(c.unicode() < 0x80);
        FUZZ_CHECK(ytDlpVersionAtLeast(text, 0, 0, 0));
    }

    denoVersionUsable(text);
    nodeVersionUsable(text);
    chooseJsRuntime(result, text, text, QStringLiteral("/usr/bin/node"));
    return 0;
}
