#pragma once

// Keeps the screen from blanking while a video plays. setInhibited(true) asks the desktop once,
// setInhibited(false) gives the request back; the destructor gives back what is still held. A
// desktop without such a service leaves the screen saver alone and says so once in the log.
class ScreenSaverInhibitor {
public:
    virtual ~ScreenSaverInhibitor() = default;
    virtual void setInhibited(bool inhibited) = 0;
    // Whether the desktop has (or is being asked for) an inhibition of ours.
    virtual bool isInhibited() const = 0;
};
