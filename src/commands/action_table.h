#pragma once

#include <QList>
#include <QString>

// Everything the player can be told to do, whoever asks: a key of either window, a button, a
// click on the picture, the menu, the desktop's media controls or the phone. One table
// (action_table.cpp) gives every action its name and help text and every key its action; it
// routes the keys of both windows, fills the shortcut list and names what the phone's commands
// do. PlayerCommands performs them all.
enum class PlayerAction {
    None,
    TogglePause,
    Play,
    Pause,
    Stop,
    SeekBack,
    SeekForward,
    // To the argument, in seconds (the seek bar, the phone, the desktop).
    SeekTo,
    VolumeUp,
    VolumeDown,
    // To the argument, 0..100 (the volume slider, the desktop).
    SetVolume,
    ToggleMute,
    NextFile,
    PreviousFile,
    CycleAudioTrack,
    CycleSubtitleTrack,
    // The track whose id is the argument; 0 is none (the menu).
    SelectAudioTrack,
    SelectSubtitleTrack,
    ToggleFullScreen,
    LeaveFullScreen,
    // Escape over the windowed picture: the control window comes forward.
    ShowControls,
    // The output mode 0..3 (off, side by side, top and bottom, anaglyph) as the argument.
    SetStereoMode,
    SwapEyes,
    // The picture's convergence and the subtitles' depth in the 3D modes.
    ConvergenceLess,
    ConvergenceMore,
    SubtitlesFarther,
    SubtitlesNearer,
    // The anaglyph's colour mix: 0 simple, 1 Dubois.
    SetAnaglyph,
    // Off shows a 3D file's frame as stored (1) or its left eye (0).
    SetShowStoredFrame,
    // A passive panel shows the right eye on its even lines (1) or the left (0).
    SetRightEyeOnEvenLines,
    // The sync dongle's base advance 0..15 as the argument.
    SetBaseAdvance,
    // The statistics of the presents over the picture.
    ToggleStatistics,
    ShowShortcuts,
    ShowAbout,
    // Quits as closing the window does (places and settings kept).
    Quit,
    // The fine and the long seek steps, and the two ends of the video.
    SeekBackFine,
    SeekForwardFine,
    SeekBackLong,
    SeekForwardLong,
    SeekToStart,
    SeekToEnd,
    // One frame, paused.
    FrameForward,
    FrameBack,
    SpeedDown,
    SpeedUp,
    SpeedReset,
    // In steps of kDelayStepMs, for subtitles that come too early or late, and for sound.
    SubtitleDelayLess,
    SubtitleDelayMore,
    SubtitleDelayReset,
    AudioDelayLess,
    AudioDelayMore,
    AudioDelayReset,
    // The picture as the window shows it, subtitles and all, into the screenshot folder.
    Screenshot,
    // A subtitle file for the video that plays, chosen in a file dialog.
    LoadSubtitleFile,
    // Ten seconds of frame-sequential presents, then whether the display keeps glasses in step.
    ShowDisplayCheck,
    // The settings dialog (languages, decoding, 3D output, screenshots, the folder's next video).
    ShowSettings,
};

// The step of one press of the depth and convergence keys.
constexpr int kDepthStep = 2;
// The step of the seek keys, in seconds, and of the volume keys and the phone's volume buttons.
constexpr double kSeekStep = 10.0;
constexpr int kVolumeStep = 10;
constexpr double kFineSeekStep = 1.0;
constexpr double kLongSeekStep = 60.0;
constexpr int kDelayStepMs = 100;

// Where a key is taken. The control window's event filter sees the keys of either window; the
// control window's own key handler gets the keys its children left alone.
enum KeyRoute : unsigned {
    EitherWindow = 1u << 0,
    ControlWindow = 1u << 1,
    BothRoutes = EitherWindow | ControlWindow,
};

// Whether a key acts only while the video is full screen, only while it is not, or always.
enum class ScreenState { Any, FullScreen, Windowed };

struct KeyBinding {
    // The key and its modifiers, as keyWithModifiers gives them.
    int key;
    PlayerAction action;
    unsigned routes;
    // Taken even while a line edit has the focus (F1, the media keys).
    bool whileTyping;
    ScreenState screen;
    // The key as the shortcut list shows it; null for a binding the list leaves out.
    const char *keyText;
};

struct ActionInfo {
    PlayerAction action;
    // A stable name for logs and commands ("play-pause").
    const char *name;
    // What the shortcut list says it does.
    const char *help;
};

// Every binding, in the shortcut list's order.
const QList<KeyBinding> &keyBindings();
// The name and help text of an action; a None entry for an unknown one.
ActionInfo actionInfo(PlayerAction action);

// A key event's key and modifiers as the table holds them: the keypad is the same key, and a
// character that Shift makes ("?", "{", "+") is that character; a letter or a named key with
// Shift, Ctrl or Alt is a key of its own ("Shift+Left", "Ctrl+Q").
int keyWithModifiers(int key, int modifiers);

// Keys the control window's filter takes from either window. Nothing while a line edit has the
// focus, so typing into the URL field works (except the keys marked whileTyping).
PlayerAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                               bool videoFullScreen);

// Keys that reached the control window unused by its children.
PlayerAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen);

// The shortcut list: one line per action help text, with every key that does it ("F1, ?").
struct ShortcutLine {
    QString keys;
    QString help;
};
QList<ShortcutLine> shortcutLines();
