/*
 * Maps each player setting to a key and a type, with read() and write() picking the current
 * SettingsStore or, without one, a plain QSettings. Some getters check the stored value and fall
 * back to a default, logging it for the interleave parity and the 3D output; others, such as the
 * stereo mode, the video quality and the last address, pass on what is stored, so their callers
 * must cope with unexpected text.
 */
#include "player_settings.h"

#include "settings_store.h"
#include "stereo_settings.h"
#include "ui_log.h"

#include <QSettings>

namespace {

QVariant read(const char *key, const QVariant &fallback = QVariant())
{
    if (SettingsStore *store = SettingsStore::current())
        return store->value(QLatin1String(key), fallback);
    return QSettings().value(QLatin1String(key), fallback);
}

void write(const char *key, const QVariant &value)
{
    if (SettingsStore *store = SettingsStore::current())
        store->setValue(QLatin1String(key), value);
    else
        QSettings().setValue(QLatin1String(key), value);
}

// Checks for absence first, since toPoint() on an absent value would give (0, 0), which is also a
// real position.
std::optional<QPoint> readPoint(const char *key)
{
    const QVariant value = read(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toPoint();
}

} // namespace

namespace PlayerSettings {

// Without a store there is nothing waiting here, and that counts as success.
bool flush()
{
    SettingsStore *store = SettingsStore::current();
    return !store || store->flush();
}

int baseAdvance()
{
    return read("player/baseAdvance", 0).toInt();
}

void setBaseAdvance(int value)
{
    write("player/baseAdvance", value);
}

bool swapEyes()
{
    // Compared as text because a bool may come back from the file as a string; " TRUE " and "1"
    // both read as true.
    const QString text = read("player/swapEyes", false).toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

void setSwapEyes(bool swapped)
{
    write("player/swapEyes", swapped);
}

int interleaveParity()
{
    const QVariant stored = read("player/interleaveParity", 0);
    bool number = false;
    // "abc" leaves number false and "2" fails the range check, so both reach the warning. An
    // absent key reads as the fallback 0 and returns without one.
    const int parity = stored.toString().trimmed().toInt(&number);
    if (number && (parity == 0 || parity == 1))
        return parity;
    qCWarning(lcUi) << "player/interleaveParity" << stored.toString()
                    << "is neither 0 nor 1: the left eye on even lines";
    return 0;
}

void setInterleaveParity(int parity)
{
    // Anything but 1 is written as 0, so this setter cannot store a value the getter would warn
    // about.
    write("player/interleaveParity", parity == 1 ? 1 : 0);
}

QString outputFor3DFiles()
{
    const QString code = read("player/outputFor3DFiles").toString();
    // Empty is a valid answer, no fixed output, and passes without a warning.
    if (code.isEmpty() || isKnownStereoModeCode(code))
        return code;
    // The code is cut to 40 characters so that a damaged value cannot flood the log.
    qCWarning(lcUi).noquote() << "player/outputFor3DFiles" << code.left(40)
                              << "is no 3D output this version knows: the output last chosen";
    return QString();
}

void setOutputFor3DFiles(const QString &code)
{
    // An unknown code clears the setting rather than keeping the one before.
    write("player/outputFor3DFiles", isKnownStereoModeCode(code) ? code : QString());
}

QString anaglyph()
{
    const QString style = read("player/anaglyph", QStringLiteral("simple")).toString();
    // The match is exact, so "Dubois" with a capital reads as "simple".
    return style == QLatin1String("dubois") ? style : QStringLiteral("simple");
}

void setAnaglyph(const QString &style)
{
    write("player/anaglyph", style == QLatin1String("dubois") ? style : QStringLiteral("simple"));
}

QString stereoMode()
{
    return read("player/3dMode", QStringLiteral("off")).toString();
}

void setStereoMode(const QString &code)
{
    write("player/3dMode", code);
}

QString videoQuality()
{
    return read("player/videoQuality", QStringLiteral("720")).toString();
}

void setVideoQuality(const QString &quality)
{
    write("player/videoQuality", quality);
}

QString lastUrl()
{
    return read("player/lastUrl").toString();
}

void setLastUrl(const QString &text)
{
    write("player/lastUrl", text);
}

QString lastOpenDir()
{
    return read("player/lastOpenDir").toString();
}

void setLastOpenDir(const QString &folder)
{
    write("player/lastOpenDir", folder);
}

QStringList castAllowedOrigins()
{
    QStringList origins;
    // A single stored text reads as a list of one. Blank entries are dropped and the others
    // trimmed, so the result holds no empty origin.
    for (const QString &origin : read("cast/allowedOrigins").toStringList()) {
        if (!origin.trimmed().isEmpty())
            origins.append(origin.trimmed());
    }
    return origins;
}

QByteArray windowGeometry()
{
    return read("window/geometry").toByteArray();
}

std::optional<QPoint> uiPos()
{
    return readPoint("window/uiPos");
}

void setUiPos(const QPoint &pos)
{
    write("window/uiPos", pos);
}

std::optional<QPoint> videoPos()
{
    return readPoint("window/videoPos");
}

void setVideoPos(const QPoint &pos)
{
    write("window/videoPos", pos);
}

bool hideDonglePrompt()
{
    // Read as leniently as swapEyes(): case and outer spaces do not matter, and "1" counts as
    // true.
    const QString text = read("player/hideDonglePrompt", false).toString().trimmed().toLower();
    return text == QLatin1String("true") || text == QLatin1String("1");
}

void setHideDonglePrompt(bool hide)
{
    write("player/hideDonglePrompt", hide);
}

// Each field is read on its own, so a partly stored place comes back partly filled: a missing
// rectangle is null, a missing name empty and a missing scale 0. Callers have to check the fields
// before using them.
StoredPairPlace pairPlace()
{
    StoredPairPlace place;
    place.video = read("window/pair/video").toRect();
    place.screenName = read("window/pair/screen").toString();
    place.screenGeometry = read("window/pair/screenGeometry").toRect();
    // Doubles read back as text from the file; a text that is no number gives 0.
    place.scale = read("window/pair/scale").toString().toDouble();
    return place;
}

// Writes the four keys pairPlace() reads; they describe one place together, so a new field needs a
// line in both.
void setPairPlace(const StoredPairPlace &place)
{
    write("window/pair/video", place.video);
    write("window/pair/screen", place.screenName);
    write("window/pair/screenGeometry", place.screenGeometry);
    write("window/pair/scale", place.scale);
}

} // namespace PlayerSettings
