#pragma once

#include "yt_dlp_version.h"

#include <QString>

// Which JavaScript runtime yt-dlp gets. Releases from 2025.11.12 on need one for some sites:
// deno 2.3 or later is used by yt-dlp without being named; Node.js 22 or later only when named.
struct JsRuntimeChoice {
    enum class Kind { NotNeeded, Deno, Node, Missing };
    Kind kind = Kind::NotNeeded;
    // The Node.js program to name to yt-dlp (Kind::Node).
    QString nodePath;
};

// Whether this yt-dlp looks for an outside JavaScript runtime.
bool ytDlpNeedsJsRuntime(const YtDlpProbeResult &ytDlp);
// "deno 2.3.1 (stable, ...)" is good enough from 2.3 on.
bool denoVersionUsable(const QString &versionOutput);
// "v22.11.0" is good enough from 22 on.
bool nodeVersionUsable(const QString &versionOutput);

// The version outputs are empty when the program is not on the search path or gave nothing.
JsRuntimeChoice chooseJsRuntime(const YtDlpProbeResult &ytDlp, const QString &denoOutput,
                                const QString &nodeOutput, const QString &nodePath);
