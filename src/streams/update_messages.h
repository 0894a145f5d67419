#pragma once

#include "yt_dlp_version.h"

#include <QByteArray>
#include <QString>

// The line of yt-dlp's output that says why it failed ("ERROR: ..."), cleaned for one status
// line; empty when there is none.
QString updaterErrorLine(const QByteArray &output);

// The final message once the updater has ended with exitCode and the version was checked again;
// before is the check made just before the update.
QString updateResultMessage(int exitCode, const YtDlpProbeResult &before,
                            const YtDlpProbeResult &after, const QString &errorLine);

// Outside text made fit for one line of a label: no control characters, bounded length.
QString oneLine(const QString &text, int limit);
