#pragma once

#include "window_placement.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <optional>

// The per-user settings of the player (named by the application's organisation and
// application names), read and written through the process's SettingsStore: a change is seen
// at once by every reader and reaches the file within a second, or at quit.
namespace PlayerSettings {

// Writes every waiting change now (at quit, and for tests); false when the write failed.
bool flush();

// "player/baseAdvance": a text that is not a number reads as 0; callers clamp.
int baseAdvance();
void setBaseAdvance(int value);

// "player/3dMode": "off", "sbs", "tb", "rb", "rows", "columns", "checkerboard", "tv-sbs-half",
// "tv-sbs-full", "tv-tb-half", "tv-tb-full", "gm" or "ab"; default "off".
QString stereoMode();
void setStereoMode(const QString &code);

// "player/outputFor3DFiles": the output a file known to be 3D opens in (one of the codes of
// "player/3dMode"; shutter glasses take the shutter mode of the file's own packing); empty, the
// output last chosen, when absent or not a code this version knows (said in the log).
QString outputFor3DFiles();
void setOutputFor3DFiles(const QString &code);

// "player/anaglyph": the red-cyan mix of the RB mode, "simple" or "dubois"; default "simple"
// (anything else reads as "simple").
QString anaglyph();
void setAnaglyph(const QString &style);

// "player/interleaveParity": which eye a passive screen shows on its even rows or columns, 0
// the left, 1 the right; default 0 (anything else reads as 0, said in the log).
int interleaveParity();
void setInterleaveParity(int parity);

// "player/swapEyes": true or false; default false (anything else reads as false).
bool swapEyes();
void setSwapEyes(bool swapped);

// "player/videoQuality": "audio" or a picture height; default "720".
QString videoQuality();
void setVideoQuality(const QString &quality);

// "player/lastUrl" and "player/lastOpenDir"; default empty.
QString lastUrl();
void setLastUrl(const QString &text);
QString lastOpenDir();
void setLastOpenDir(const QString &folder);

// "cast/allowedOrigins": web origins ("https://host[:port]") whose pages may use the cast
// server, besides the maker's own; default none.
QStringList castAllowedOrigins();

// "window/geometry": read only, never written by the player.
QByteArray windowGeometry();

// "window/uiPos" and "window/videoPos": empty when not stored.
std::optional<QPoint> uiPos();
void setUiPos(const QPoint &pos);
std::optional<QPoint> videoPos();
void setVideoPos(const QPoint &pos);

// "player/hideDonglePrompt": the user asked not to be asked for the dongle again; default false.
bool hideDonglePrompt();
void setHideDonglePrompt(bool hide);

// "window/pair/video", "window/pair/screen", "window/pair/screenGeometry", "window/pair/scale":
// the video window's normal place with the screen it was on; empty fields when not stored.
StoredPairPlace pairPlace();
void setPairPlace(const StoredPairPlace &place);

} // namespace PlayerSettings
