#include "engine_views.h"

#include <QRegularExpression>

bool ffmpegDecodesViews(const QString &ffmpegVersion)
{
    static const QRegularExpression version(QStringLiteral("^n?(\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = version.match(ffmpegVersion.trimmed());
    if (!match.hasMatch())
        return false;
    const int major = match.captured(1).toInt();
    const int minor = match.captured(2).toInt();
    return major > 7 || (major == 7 && minor >= 1);
}
