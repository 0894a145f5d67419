#pragma once

#include "media_commands.h"

#include <QObject>

#include <memory>

class PlaybackModel;
class ScreenSaverInhibitor;

// The desktop's media interface for this platform: MPRIS 2 on the session bus on Linux, the
// keyboard's media keys on Windows. It reads the playback model and drives the player through
// the commands. When the desktop offers none (no session bus, say) the player plays on and the
// log says once why.
class DesktopMediaControls : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    // Whether next or previous became possible or impossible (the playlist changed).
    virtual void playlistChanged() {}
};

// Both are made by the platform's backend (desktop_factory.cpp).
DesktopMediaControls *createDesktopMediaControls(PlaybackModel *playback, MediaCommands commands,
                                                 QObject *parent);
std::unique_ptr<ScreenSaverInhibitor> createScreenSaverInhibitor();
