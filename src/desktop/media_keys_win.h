#pragma once

// Windows: the keyboard's media keys (play/pause, stop, next, previous) reach the player even
// when another window has the focus, as hot keys of the GUI thread. Free of Qt so that mingw-w64
// compiles it alone; the Qt side hands each thread message to commandFor.
class WindowsMediaKeys {
public:
    enum class Command { None, PlayPause, Stop, Next, Previous };

    // Registers the four keys; a key another program holds stays unregistered (that program
    // gets it). Returns how many were registered.
    int registerKeys();
    void unregisterKeys();
    ~WindowsMediaKeys();

    // The command of a WM_HOTKEY message of ours (message, wParam); None for anything else.
    static Command commandFor(unsigned message, unsigned long long wParam);

private:
    unsigned m_registered = 0; // one bit per key
};
