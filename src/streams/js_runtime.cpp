/*
 * Picks yt-dlp's JavaScript runtime from version outputs gathered beforehand; it runs no program
 * itself. A usable deno wins over Node.js, and both outputs go through one parser whose failure
 * value is below the accepted versions.
 */
#include "js_runtime.h"

#include <QRegularExpression>

#include <utility>

namespace {

// Major and minor of the first line, after an optional program-name prefix.
std::pair<int, int> leadingVersion(const QString &output, const QString &prefix)
{
    static const QRegularExpression lineBreak(QStringLiteral("[\\r\\n]"));
    const QString first = output.trimmed().section(lineBreak, 0, 0).trimmed();
    // prefix is inserted as a regular expression, not as literal text. With "v?" the line
    // "v22.11.0" gives {22, 11}.
    const QRegularExpression pattern(
        QStringLiteral("^%1(\\d{1,4})\\.(\\d{1,4})(?:\\.\\d+)?(?:\\s|$)").arg(prefix));
    const QRegularExpressionMatch m = pattern.match(first);
    if (!m.hasMatch())
        return {-1, -1};
    return {m.captured(1).toInt(), m.captured(2).toInt()};
}

} // namespace

bool ytDlpNeedsJsRuntime(const YtDlpProbeResult &ytDlp)
{
    return ytDlp.isVersion && ytDlpVersionAtLeast(ytDlp.text, 2025, 11, 12);
}

bool denoVersionUsable(const QString &versionOutput)
{
    // Pairs compare the major number first: 2.10 and 3.0 pass, while 2.2 and the {-1, -1} of
    // unreadable output fail.
    return leadingVersion(versionOutput, QStringLiteral("deno\\s+")) >= std::make_pair(2, 3);
}

bool nodeVersionUsable(const QString &versionOutput)
{
    return leadingVersion(versionOutput, QStringLiteral("v?")).first >= 22;
}

JsRuntimeChoice chooseJsRuntime(const YtDlpProbeResult &ytDlp, const QString &denoOutput,
                                const QString &nodeOutput, const QString &nodePath)
{
    if (!ytDlpNeedsJsRuntime(ytDlp))
        return {JsRuntimeChoice::Kind::NotNeeded, {}};
    if (denoVersionUsable(denoOutput))
        return {JsRuntimeChoice::Kind::Deno, {}};
    if (!nodePath.isEmpty() && nodeVersionUsable(nodeOutput))
        return {JsRuntimeChoice::Kind::Node, nodePath};
    return {JsRuntimeChoice::Kind::Missing, {}};
}
