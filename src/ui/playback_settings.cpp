#include "playback_settings.h"

#include <QSettings>

#include <algorithm>

namespace {

bool readFlag(const char *key)
{
    // QSettings gives a stored bool back as text; anything but "true" is false.
    return QSettings().value(QLatin1String(key)).toString() == QLatin1String("true");
}

} // namespace

namespace PlaybackSettings {

std::optional<int> volume()
{
    bool ok = false;
    const int level = QSettings().value(QStringLiteral("player/volume")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    return std::clamp(level, 0, 100);
}

void setVolume(int level)
{
    QSettings().setValue(QStringLiteral("player/volume"), std::clamp(level, 0, 100));
}

bool muted()
{
    return readFlag("player/muted");
}

void setMuted(bool muted)
{
    QSettings().setValue(QStringLiteral("player/muted"), muted);
}

bool playNextInFolder()
{
    return readFlag("player/playNextInFolder");
}

void setPlayNextInFolder(bool enabled)
{
    QSettings().setValue(QStringLiteral("player/playNextInFolder"), enabled);
}

} // namespace PlaybackSettings
