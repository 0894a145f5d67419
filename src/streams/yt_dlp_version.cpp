/*
 * Recognises yt-dlp versions by one anchored date pattern and compares them by date, ignoring the
 * suffix.
 */
#include "yt_dlp_version.h"

#include <QRegularExpression>

#include <tuple>

namespace {

const QRegularExpression &versionPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})\\.(\\d{1,2})\\.(\\d{1,2})(?:[.+-][0-9A-Za-z.+-]{1,32})?$"));
    return pattern;
}

} // namespace

bool isYtDlpVersionLine(const QString &line)
{
    return versionPattern().match(line).hasMatch();
}

bool ytDlpVersionAtLeast(const QString &version, int year, int month, int day)
{
    const QRegularExpressionMatch m = versionPattern().match(version.trimmed());
    if (!m.hasMatch())
        return false;
    // Numbers compare correctly where text would not: "2025.9.30" becomes (2025, 9, 30), which is
    // before (2025, 10, 1).
    const auto have =
        std::make_tuple(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return have >= std::make_tuple(year, month, day);
}
