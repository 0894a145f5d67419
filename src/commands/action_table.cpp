#include "action_table.h"

#include <Qt>

#include <algorithm>

namespace {

const ActionInfo kActions[] = {
    {PlayerAction::TogglePause, "play-pause", "Play or pause"},
    {PlayerAction::Play, "play", "Play"},
    {PlayerAction::Pause, "pause", "Pause"},
    {PlayerAction::Stop, "stop", "Stop"},
    {PlayerAction::SeekBack, "seek-back", "Seek back 10 s"},
    {PlayerAction::SeekForward, "seek-forward", "Seek forward 10 s"},
    {PlayerAction::SeekTo, "seek-to", "Seek to a place"},
    {PlayerAction::VolumeUp, "volume-up", "Volume up"},
    {PlayerAction::VolumeDown, "volume-down", "Volume down"},
    {PlayerAction::SetVolume, "set-volume", "Set the volume"},
    {PlayerAction::ToggleMute, "mute", "Mute or unmute"},
    {PlayerAction::NextFile, "next", "Next file in the folder"},
    {PlayerAction::PreviousFile, "previous", "Previous file in the folder"},
    {PlayerAction::CycleAudioTrack, "audio-track", "Next audio track"},
    {PlayerAction::CycleSubtitleTrack, "subtitle-track", "Next subtitle track (or none)"},
    {PlayerAction::SelectAudioTrack, "select-audio-track", "Choose an audio track"},
    {PlayerAction::SelectSubtitleTrack, "select-subtitle-track", "Choose a subtitle track"},
    {PlayerAction::ToggleFullScreen, "full-screen", "Full screen on or off"},
    {PlayerAction::LeaveFullScreen, "leave-full-screen", "Leave full screen"},
    {PlayerAction::ShowControls, "show-controls", "Bring the control window forward"},
    {PlayerAction::SetStereoMode, "stereo-mode", "Choose the 3D mode"},
    {PlayerAction::SwapEyes, "swap-eyes", "Swap left and right eyes (3D modes)"},
    {PlayerAction::ConvergenceLess, "convergence-less", "Picture farther (3D modes)"},
    {PlayerAction::ConvergenceMore, "convergence-more", "Picture nearer (3D modes)"},
    {PlayerAction::SubtitlesFarther, "subtitles-farther", "Subtitles farther (3D modes)"},
    {PlayerAction::SubtitlesNearer, "subtitles-nearer", "Subtitles nearer (3D modes)"},
    {PlayerAction::SetAnaglyph, "anaglyph-mix", "Choose the anaglyph's colour mix"},
    {PlayerAction::SetShowStoredFrame, "show-stored-frame", "Show 3D files as stored"},
    {PlayerAction::SetRightEyeOnEvenLines, "right-eye-on-even-lines",
     "Passive 3D screen: right eye on even lines"},
    {PlayerAction::SetBaseAdvance, "base-advance", "Set the base advance"},
    {PlayerAction::ToggleStatistics, "statistics", "Statistics of the presents on or off"},
    {PlayerAction::ShowShortcuts, "shortcuts", "Show this list of keys"},
    {PlayerAction::ShowAbout, "about", "About Tandemvue"},
    {PlayerAction::Quit, "quit", "Quit"},
    {PlayerAction::SeekBackFine, "seek-back-fine", "Seek back 1 s"},
    {PlayerAction::SeekForwardFine, "seek-forward-fine", "Seek forward 1 s"},
    {PlayerAction::SeekBackLong, "seek-back-long", "Seek back 1 min"},
    {PlayerAction::SeekForwardLong, "seek-forward-long", "Seek forward 1 min"},
    {PlayerAction::SeekToStart, "seek-start", "To the beginning"},
    {PlayerAction::SeekToEnd, "seek-end", "To the end"},
    {PlayerAction::FrameForward, "frame-forward", "One frame forward (pauses)"},
    {PlayerAction::FrameBack, "frame-back", "One frame back (pauses)"},
    // [ and ] are the picture's convergence here: speed takes the keys beside them.
    {PlayerAction::SpeedDown, "speed-down", "Slower (the [ of other players)"},
    {PlayerAction::SpeedUp, "speed-up", "Faster (the ] of other players)"},
    {PlayerAction::SpeedReset, "speed-reset", "Normal speed"},
    {PlayerAction::SubtitleDelayLess, "subtitle-delay-less", "Subtitles 100 ms earlier"},
    {PlayerAction::SubtitleDelayMore, "subtitle-delay-more", "Subtitles 100 ms later"},
    {PlayerAction::SubtitleDelayReset, "subtitle-delay-reset", "Subtitles on time again"},
    {PlayerAction::AudioDelayLess, "audio-delay-less", "Sound 100 ms earlier"},
    {PlayerAction::AudioDelayMore, "audio-delay-more", "Sound 100 ms later"},
    {PlayerAction::AudioDelayReset, "audio-delay-reset", "Sound on time again"},
    // S is the subtitle track here.
    {PlayerAction::Screenshot, "screenshot",
     "Screenshot of the picture as shown (the S of other players)"},
    {PlayerAction::LoadSubtitleFile, "load-subtitles", "Load a subtitle file"},
    {PlayerAction::ShowDisplayCheck, "display-check", "Check the 3D display"},
    {PlayerAction::ShowSettings, "settings",
     "Settings: languages, hardware decoding, 3D files, screenshots"},
};

using S = ScreenState;

constexpr int shift(int key)
{
    return int(Qt::ShiftModifier) | key;
}

constexpr int ctrl(int key)
{
    return int(Qt::ControlModifier) | key;
}

const QList<KeyBinding> kBindings = {
    {Qt::Key_Space, PlayerAction::TogglePause, BothRoutes, false, S::Any, "Space"},
    {Qt::Key_MediaTogglePlayPause, PlayerAction::TogglePause, BothRoutes, true, S::Any,
     "Play/Pause key"},
    {Qt::Key_MediaPlay, PlayerAction::Play, BothRoutes, true, S::Any, "Play key"},
    {Qt::Key_MediaPause, PlayerAction::Pause, BothRoutes, true, S::Any, "Pause key"},
    {Qt::Key_MediaStop, PlayerAction::Stop, BothRoutes, true, S::Any, "Stop key"},
    {Qt::Key_Left, PlayerAction::SeekBack, BothRoutes, false, S::Any, "Left"},
    {Qt::Key_Right, PlayerAction::SeekForward, BothRoutes, false, S::Any, "Right"},
    {Qt::Key_Up, PlayerAction::VolumeUp, BothRoutes, false, S::Any, "Up, wheel"},
    {Qt::Key_Down, PlayerAction::VolumeDown, BothRoutes, false, S::Any, "Down, wheel"},
    {Qt::Key_M, PlayerAction::ToggleMute, EitherWindow, false, S::Any, "M"},
    {Qt::Key_N, PlayerAction::NextFile, EitherWindow, false, S::Any, "N"},
    {Qt::Key_MediaNext, PlayerAction::NextFile, BothRoutes, true, S::Any, "Next key"},
    {Qt::Key_P, PlayerAction::PreviousFile, EitherWindow, false, S::Any, "P"},
    {Qt::Key_MediaPrevious, PlayerAction::PreviousFile, BothRoutes, true, S::Any, "Previous key"},
    {Qt::Key_A, PlayerAction::CycleAudioTrack, EitherWindow, false, S::Any, "A"},
    {Qt::Key_S, PlayerAction::CycleSubtitleTrack, EitherWindow, false, S::Any, "S"},
    {Qt::Key_F, PlayerAction::ToggleFullScreen, EitherWindow, false, S::Any, "F, double click"},
    {Qt::Key_Escape, PlayerAction::LeaveFullScreen, BothRoutes, false, S::FullScreen, "Escape"},
    // Escape over the windowed picture; the shortcut list names Escape once.
    {Qt::Key_Escape, PlayerAction::ShowControls, EitherWindow, false, S::Windowed, nullptr},
    {Qt::Key_E, PlayerAction::SwapEyes, BothRoutes, false, S::Any, "E"},
    {Qt::Key_BracketLeft, PlayerAction::ConvergenceLess, BothRoutes, false, S::Any, "["},
    {Qt::Key_BracketRight, PlayerAction::ConvergenceMore, BothRoutes, false, S::Any, "]"},
    {Qt::Key_Semicolon, PlayerAction::SubtitlesFarther, BothRoutes, false, S::Any, ";"},
    {Qt::Key_Apostrophe, PlayerAction::SubtitlesNearer, BothRoutes, false, S::Any, "'"},
    {Qt::Key_I, PlayerAction::ToggleStatistics, BothRoutes, false, S::Any, "I"},
    {Qt::Key_K, PlayerAction::ShowShortcuts, EitherWindow, false, S::Any, "K"},
    {Qt::Key_F1, PlayerAction::ShowAbout, BothRoutes, true, S::Any, "F1"},
    {Qt::Key_Question, PlayerAction::ShowAbout, EitherWindow, false, S::Any, "?"},
    {ctrl(Qt::Key_Q), PlayerAction::Quit, BothRoutes, true, S::Any, "Ctrl+Q"},
    {Qt::Key_Q, PlayerAction::Quit, EitherWindow, false, S::Any, "Q"},
    {shift(Qt::Key_Left), PlayerAction::SeekBackFine, BothRoutes, false, S::Any, "Shift+Left"},
    {shift(Qt::Key_Right), PlayerAction::SeekForwardFine, BothRoutes, false, S::Any, "Shift+Right"},
    {ctrl(Qt::Key_Left), PlayerAction::SeekBackLong, BothRoutes, false, S::Any, "Ctrl+Left"},
    {ctrl(Qt::Key_Right), PlayerAction::SeekForwardLong, BothRoutes, false, S::Any, "Ctrl+Right"},
    {Qt::Key_Home, PlayerAction::SeekToStart, EitherWindow, false, S::Any, "Home"},
    {Qt::Key_End, PlayerAction::SeekToEnd, EitherWindow, false, S::Any, "End"},
    {Qt::Key_Period, PlayerAction::FrameForward, EitherWindow, false, S::Any, "."},
    {Qt::Key_Comma, PlayerAction::FrameBack, EitherWindow, false, S::Any, ","},
    {Qt::Key_BraceLeft, PlayerAction::SpeedDown, EitherWindow, false, S::Any, "{"},
    {Qt::Key_BraceRight, PlayerAction::SpeedUp, EitherWindow, false, S::Any, "}"},
    {Qt::Key_Backspace, PlayerAction::SpeedReset, EitherWindow, false, S::Any, "Backspace"},
    {Qt::Key_Z, PlayerAction::SubtitleDelayLess, EitherWindow, false, S::Any, "Z"},
    {Qt::Key_X, PlayerAction::SubtitleDelayMore, EitherWindow, false, S::Any, "X"},
    {shift(Qt::Key_X), PlayerAction::SubtitleDelayReset, EitherWindow, false, S::Any, "Shift+X"},
    {ctrl(Qt::Key_Minus), PlayerAction::AudioDelayLess, EitherWindow, false, S::Any, "Ctrl+-"},
    {ctrl(Qt::Key_Plus), PlayerAction::AudioDelayMore, EitherWindow, false, S::Any, "Ctrl++"},
    {ctrl(Qt::Key_Equal), PlayerAction::AudioDelayMore, EitherWindow, false, S::Any, nullptr},
    {ctrl(Qt::Key_0), PlayerAction::AudioDelayReset, EitherWindow, false, S::Any, "Ctrl+0"},
    {ctrl(Qt::Key_S), PlayerAction::Screenshot, EitherWindow, false, S::Any, "Ctrl+S"},
    {ctrl(Qt::Key_Comma), PlayerAction::ShowSettings, EitherWindow, false, S::Any, "Ctrl+,"},
};

PlayerAction routedAction(KeyRoute route, int key, bool lineEditHasFocus, bool hasVideoWindow,
                          bool videoFullScreen)
{
    for (const KeyBinding &binding : kBindings) {
        if (binding.key != key || !(binding.routes & route))
            continue;
        if (lineEditHasFocus && !binding.whileTyping)
            continue;
        if ((binding.screen == S::FullScreen && !videoFullScreen) ||
            (binding.screen == S::Windowed && videoFullScreen))
            continue;
        // About needs no video window; everything else acts on playback or the picture.
        if (!hasVideoWindow && binding.action != PlayerAction::ShowAbout &&
            binding.action != PlayerAction::ShowShortcuts && binding.action != PlayerAction::Quit &&
            binding.action != PlayerAction::ShowSettings)
            continue;
        return binding.action;
    }
    return PlayerAction::None;
}

} // namespace

int keyWithModifiers(int key, int modifiers)
{
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    const bool character = key < Qt::Key_Escape && !letter;
    int kept = modifiers &
               int(Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    if (character)
        kept &= ~int(Qt::ShiftModifier);
    return kept | key;
}

const QList<KeyBinding> &keyBindings()
{
    return kBindings;
}

ActionInfo actionInfo(PlayerAction action)
{
    for (const ActionInfo &info : kActions)
        if (info.action == action)
            return info;
    return {PlayerAction::None, "", ""};
}

PlayerAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                               bool videoFullScreen)
{
    return routedAction(EitherWindow, key, lineEditHasFocus, hasVideoWindow, videoFullScreen);
}

PlayerAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen)
{
    return routedAction(ControlWindow, key, false, hasVideoWindow, videoFullScreen);
}

QList<ShortcutLine> shortcutLines()
{
    QList<ShortcutLine> lines;
    for (const KeyBinding &binding : kBindings) {
        if (!binding.keyText)
            continue;
        const QString help = QString::fromLatin1(actionInfo(binding.action).help);
        const QString key = QString::fromUtf8(binding.keyText);
        auto same = std::find_if(lines.begin(), lines.end(),
                                 [&](const ShortcutLine &line) { return line.help == help; });
        if (same == lines.end()) {
            lines.append({key, help});
        } else if (!same->keys.split(QStringLiteral(", ")).contains(key)) {
            same->keys += QStringLiteral(", ") + key;
        }
    }
    return lines;
}
