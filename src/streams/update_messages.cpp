/*
 * Puts the outcome of a yt-dlp update into one message for the user, from the exit code and the
 * versions probed before and after. Output from outside is first cut down to a short single line.
 */
#include "update_messages.h"

#include <QStringList>

QString oneLine(const QString &text, int limit)
{
    QString line;
    line.reserve(std::min<qsizetype>(text.size(), limit + 1));
    for (const QChar c : text) {
        // With a limit of 5, "abcdefg" becomes "abcde…", while "abcde" stays whole.
        if (line.size() >= limit) {
            line.append(QChar(0x2026));
            break;
        }
        line.append(c.category() == QChar::Other_Control ? QChar(' ') : c);
    }
    return line.trimmed();
}

QString updaterErrorLine(const QByteArray &output)
{
    const QStringList lines = QString::fromUtf8(output).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("ERROR:")))
            return oneLine(trimmed, 200);
    }
    return QString();
}

QString updateResultMessage(int exitCode, const YtDlpProbeResult &before,
                            const YtDlpProbeResult &after, const QString &errorLine)
{
    // This comes before the exit code: without a readable version afterwards, no later message
    // could name what is installed.
    if (!after.isVersion)
        return QStringLiteral("Version check failed: %1").arg(after.text);
    if (exitCode != 0) {
        // errorLine is filled in last, so a "%1" inside it stays as text.
        if (!errorLine.isEmpty())
            return QStringLiteral("yt-dlp updater exited with code %1. %2")
                .arg(exitCode)
                .arg(errorLine);
        return QStringLiteral("yt-dlp updater exited with code %1. Installed version: %2")
            .arg(exitCode)
            .arg(after.text);
    }
    if (before.isVersion && before.text == after.text)
        return QStringLiteral("yt-dlp is already up to date. Installed version: %1")
            .arg(after.text);
    if (before.isVersion)
        return QStringLiteral("yt-dlp updated from %1 to %2.").arg(before.text, after.text);
    // Reached when the earlier version was unreadable, so there is none to compare or name.
    return QStringLiteral("yt-dlp update completed. Installed version: %1").arg(after.text);
}
