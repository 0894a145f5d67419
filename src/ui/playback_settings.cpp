/*
 * Reads and writes the playback choices as single keys, turning whatever is stored into a usable
 * value or a default. Every access goes through read() and write(), which use the current
 * SettingsStore or, when there is none, a plain QSettings. Values are checked on reading, since
 * the file can be edited by hand; only the volume is also limited on writing.
 */
#include "playback_settings.h"

#include "language_codes.h"
#include "settings_store.h"
#include "ui_log.h"

#include <QDir>
#include <QSettings>

#include <algorithm>

namespace {

QVariant read(const QString &key)
{
    if (SettingsStore *store = SettingsStore::current())
        return store->value(key);
    return QSettings().value(key);
}

// Must choose its target just as read() does, or a value written would not be the one read back.
void write(const QString &key, const QVariant &value)
{
    if (SettingsStore *store = SettingsStore::current())
        store->setValue(key, value);
    else
        QSettings().setValue(key, value);
}

// An absent key gives an empty text and so false. The match is exact: "True" and "1" are false
// too.
bool readFlag(const char *key)
{
    // QSettings gives a stored bool back as text; anything but "true" is false.
    return read(QLatin1String(key)).toString() == QLatin1String("true");
}

QStringList readLanguages(const char *key)
{
    // A file edited by hand may hold the codes unquoted, which reads back as a list.
    const QVariant value = read(QLatin1String(key));
    // Unquoted en,de comes back as the list "en" and "de"; joining it gives "en,de", the same text
    // a quoted value holds.
    const QString stored = value.metaType().id() == QMetaType::QStringList
                               ? value.toStringList().join(QLatin1Char(','))
                               : value.toString();
    const LanguageCodes languages = parseLanguageCodes(stored);
    // The log gets the key and the number of refused words, not the words themselves.
    if (!languages.refused.isEmpty())
        qCWarning(lcUi).noquote() << "the stored" << key << "holds" << languages.refused.size()
                                  << "words that are no language code: left out";
    return languages.codes;
}

} // namespace

namespace PlaybackSettings {

std::optional<int> volume()
{
    bool ok = false;
    const int level = read(QStringLiteral("player/volume")).toInt(&ok);
    if (!ok)
        return std::nullopt;
    // A number out of range is pulled to the nearest end, so 150 reads as 100 and -5 as 0.
    return std::clamp(level, 0, 100);
}

void setVolume(int level)
{
    write(QStringLiteral("player/volume"), std::clamp(level, 0, 100));
}

bool muted()
{
    return readFlag("player/muted");
}

void setMuted(bool muted)
{
    write(QStringLiteral("player/muted"), muted);
}

bool playNextInFolder()
{
    return readFlag("player/playNextInFolder");
}

void setPlayNextInFolder(bool enabled)
{
    write(QStringLiteral("player/playNextInFolder"), enabled);
}

QString screenshotFolder()
{
    const QString folder = read(QStringLiteral("player/screenshotFolder")).toString().trimmed();
    // An empty text is not an absolute path either, so an absent key ends here as well.
    if (folder.size() > 4096 || !QDir::isAbsolutePath(folder))
        return QString();
    return QDir::cleanPath(folder);
}

void setScreenshotFolder(const QString &folder)
{
    write(QStringLiteral("player/screenshotFolder"), folder.trimmed());
}

QStringList audioLanguages()
{
    return readLanguages("player/audioLanguages");
}

void setAudioLanguages(const QStringList &codes)
{
    write(QStringLiteral("player/audioLanguages"), codes.join(QLatin1Char(',')));
}

QStringList subtitleLanguages()
{
    return readLanguages("player/subtitleLanguages");
}

void setSubtitleLanguages(const QStringList &codes)
{
    write(QStringLiteral("player/subtitleLanguages"), codes.join(QLatin1Char(',')));
}

std::optional<bool> hardwareDecoding()
{
    const QString stored = read(QStringLiteral("player/hardwareDecoding")).toString();
    if (stored == QLatin1String("true"))
        return true;
    if (stored == QLatin1String("false"))
        return false;
    // Keeps "never chosen" apart from a stored false, so the caller can put its own default in
    // place.
    return std::nullopt;
}

void setHardwareDecoding(bool enabled)
{
    write(QStringLiteral("player/hardwareDecoding"), enabled);
}

} // namespace PlaybackSettings
