#pragma once

// What a key does over the window pair. The control window's event filter and its own key
// handler reach different actions for the same key: the filter steps the seek bar within the
// medium, the key handler (keys the URL field left alone) seeks relative to the position.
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
    // F1, the desktop's help key, on either window and also while typing.
    ShowAbout,
    ToggleFullScreen,
    ToggleMute,
    // [ and ]: the picture's convergence; ; and ': the subtitles' depth (3D modes).
    ConvergenceLess,
    ConvergenceMore,
    SubtitlesFarther,
    SubtitlesNearer,
};

// The step of one press of the depth and convergence keys.
constexpr int kDepthStep = 2;

// Keys the control window's filter takes from either window. Nothing while a line edit has the
// focus, so typing into the URL field works.
PairKeyAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                                bool videoFullScreen);

// Keys that reached the control window unused by its children.
PairKeyAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen);
