#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The playback choices kept in the per-user settings store beside the player's others: the
// volume level and mute, and whether the end of a file moves on to the folder's next one.
// Read and written through the settings store, as the other settings.
namespace PlaybackSettings {

// "player/volume": 0..100; none when absent or not a number (the engine's own start volume).
std::optional<int> volume();
void setVolume(int level);

// "player/muted": true or false; default false.
bool muted();
void setMuted(bool muted);

// "player/playNextInFolder": true or false; default false.
bool playNextInFolder();
void setPlayNextInFolder(bool enabled);

// "player/screenshotFolder": an absolute folder; empty (the user's Pictures folder) when absent,
// relative or longer than a path can be.
QString screenshotFolder();
void setScreenshotFolder(const QString &folder);

// "player/audioLanguages" and "player/subtitleLanguages": language codes, best first, as one
// text ("en,de"); empty (the file's own default tracks) when absent. What is no sound code
// (language_codes.h) is left out, said in the log.
QStringList audioLanguages();
void setAudioLanguages(const QStringList &codes);
QStringList subtitleLanguages();
void setSubtitleLanguages(const QStringList &codes);

// "player/hardwareDecoding": true or false; none when absent or anything else (the machine's
// own choice: on where it has a graphics card to decode on).
std::optional<bool> hardwareDecoding();
void setHardwareDecoding(bool enabled);

} // namespace PlaybackSettings
