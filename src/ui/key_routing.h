#pragma once

#include <QList>
#include <QString>

// What the player can be told to do by a key, a desktop media command or the phone. One table
// (key_routing.cpp) gives every key its action, its name and its help text; it routes the keys
// of both windows, fills the shortcut list, and names the actions that the desktop's media
// interface and the phone trigger, so a key and a command do the same thing.
enum class PairKeyAction {
    None,
    SeekStepBack,
    SeekStepForward,
    SeekBack,
    SeekForward,
    VolumeUp,
    VolumeDown,
    TogglePause,
    LeaveFullScreen,
    SwapEyes,
    ShowAbout,
    ToggleFullScreen,
    ToggleMute,
    ShowShortcuts,
    Play,
    Pause,
    Stop,
    NextFile,
    PreviousFile,
    CycleAudioTrack,
    CycleSubtitleTrack,
    // The picture's convergence and the subtitles' depth in the 3D modes.
    ConvergenceLess,
    ConvergenceMore,
    SubtitlesFarther,
    SubtitlesNearer,
    // The statistics of the presents over the picture.
    ToggleStatistics,
};

// The step of one press of the depth and convergence keys.
constexpr int kDepthStep = 2;

// Where a key is taken. The control window's event filter sees the keys of either window and
// steps the seek bar within the medium; the control window's own key handler gets the keys its
// children left alone and seeks relative to the position.
enum KeyRoute : unsigned {
    EitherWindow = 1u << 0,
    ControlWindow = 1u << 1,
    BothRoutes = EitherWindow | ControlWindow,
};

struct KeyBinding {
    int key;
    PairKeyAction action;
    unsigned routes;
    // Taken even while a line edit has the focus (F1, the media keys).
    bool whileTyping;
    // Escape: only while the video is full screen.
    bool onlyFullScreen;
    // The key as the shortcut list shows it.
    const char *keyText;
};

struct ActionInfo {
    PairKeyAction action;
    // A stable name for logs and commands ("play-pause").
    const char *name;
    // What the shortcut list says it does.
    const char *help;
};

// Every binding, in the shortcut list's order.
const QList<KeyBinding> &keyBindings();
// The name and help text of an action; a None entry for an unknown one.
ActionInfo actionInfo(PairKeyAction action);

// Keys the control window's filter takes from either window. Nothing while a line edit has the
// focus, so typing into the URL field works (except the keys marked whileTyping).
PairKeyAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                                bool videoFullScreen);

// Keys that reached the control window unused by its children.
PairKeyAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen);

// The shortcut list: one line per action help text, with every key that does it ("F1, ?").
struct ShortcutLine {
    QString keys;
    QString help;
};
QList<ShortcutLine> shortcutLines();
