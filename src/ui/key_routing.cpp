#include "key_routing.h"

#include <Qt>

#include <algorithm>

namespace {

const ActionInfo kActions[] = {
    {PairKeyAction::TogglePause, "play-pause", "Play or pause"},
    {PairKeyAction::Play, "play", "Play"},
    {PairKeyAction::Pause, "pause", "Pause"},
    {PairKeyAction::Stop, "stop", "Stop"},
    {PairKeyAction::SeekStepBack, "seek-back", "Seek back 10 s"},
    {PairKeyAction::SeekStepForward, "seek-forward", "Seek forward 10 s"},
    {PairKeyAction::SeekBack, "seek-back", "Seek back 10 s"},
    {PairKeyAction::SeekForward, "seek-forward", "Seek forward 10 s"},
    {PairKeyAction::VolumeUp, "volume-up", "Volume up"},
    {PairKeyAction::VolumeDown, "volume-down", "Volume down"},
    {PairKeyAction::ToggleMute, "mute", "Mute or unmute"},
    {PairKeyAction::NextFile, "next", "Next file in the folder"},
    {PairKeyAction::PreviousFile, "previous", "Previous file in the folder"},
    {PairKeyAction::CycleAudioTrack, "audio-track", "Next audio track"},
    {PairKeyAction::CycleSubtitleTrack, "subtitle-track", "Next subtitle track (or none)"},
    {PairKeyAction::ToggleFullScreen, "full-screen", "Full screen on or off"},
    {PairKeyAction::LeaveFullScreen, "leave-full-screen", "Leave full screen"},
    {PairKeyAction::SwapEyes, "swap-eyes", "Swap left and right eyes (3D modes)"},
    {PairKeyAction::ConvergenceLess, "convergence-less", "Picture farther (3D modes)"},
    {PairKeyAction::ConvergenceMore, "convergence-more", "Picture nearer (3D modes)"},
    {PairKeyAction::SubtitlesFarther, "subtitles-farther", "Subtitles farther (3D modes)"},
    {PairKeyAction::SubtitlesNearer, "subtitles-nearer", "Subtitles nearer (3D modes)"},
    {PairKeyAction::ToggleStatistics, "statistics", "Statistics of the presents on or off"},
    {PairKeyAction::ShowShortcuts, "shortcuts", "Show this list of keys"},
    {PairKeyAction::ShowAbout, "about", "About Tandemvue"},
};

const QList<KeyBinding> kBindings = {
    {Qt::Key_Space, PairKeyAction::TogglePause, BothRoutes, false, false, "Space"},
    {Qt::Key_MediaTogglePlayPause, PairKeyAction::TogglePause, BothRoutes, true, false,
     "Play/Pause key"},
    {Qt::Key_MediaPlay, PairKeyAction::Play, BothRoutes, true, false, "Play key"},
    {Qt::Key_MediaPause, PairKeyAction::Pause, BothRoutes, true, false, "Pause key"},
    {Qt::Key_MediaStop, PairKeyAction::Stop, BothRoutes, true, false, "Stop key"},
    {Qt::Key_Left, PairKeyAction::SeekStepBack, EitherWindow, false, false, "Left"},
    {Qt::Key_Left, PairKeyAction::SeekBack, ControlWindow, false, false, "Left"},
    {Qt::Key_Right, PairKeyAction::SeekStepForward, EitherWindow, false, false, "Right"},
    {Qt::Key_Right, PairKeyAction::SeekForward, ControlWindow, false, false, "Right"},
    {Qt::Key_Up, PairKeyAction::VolumeUp, BothRoutes, false, false, "Up, wheel"},
    {Qt::Key_Down, PairKeyAction::VolumeDown, BothRoutes, false, false, "Down, wheel"},
    {Qt::Key_M, PairKeyAction::ToggleMute, EitherWindow, false, false, "M"},
    {Qt::Key_N, PairKeyAction::NextFile, EitherWindow, false, false, "N"},
    {Qt::Key_MediaNext, PairKeyAction::NextFile, BothRoutes, true, false, "Next key"},
    {Qt::Key_P, PairKeyAction::PreviousFile, EitherWindow, false, false, "P"},
    {Qt::Key_MediaPrevious, PairKeyAction::PreviousFile, BothRoutes, true, false, "Previous key"},
    {Qt::Key_A, PairKeyAction::CycleAudioTrack, EitherWindow, false, false, "A"},
    {Qt::Key_S, PairKeyAction::CycleSubtitleTrack, EitherWindow, false, false, "S"},
    {Qt::Key_F, PairKeyAction::ToggleFullScreen, EitherWindow, false, false, "F, double click"},
    {Qt::Key_Escape, PairKeyAction::LeaveFullScreen, BothRoutes, false, true, "Escape"},
    {Qt::Key_E, PairKeyAction::SwapEyes, BothRoutes, false, false, "E"},
    {Qt::Key_BracketLeft, PairKeyAction::ConvergenceLess, BothRoutes, false, false, "["},
    {Qt::Key_BracketRight, PairKeyAction::ConvergenceMore, BothRoutes, false, false, "]"},
    {Qt::Key_Semicolon, PairKeyAction::SubtitlesFarther, BothRoutes, false, false, ";"},
    {Qt::Key_Apostrophe, PairKeyAction::SubtitlesNearer, BothRoutes, false, false, "'"},
    {Qt::Key_I, PairKeyAction::ToggleStatistics, BothRoutes, false, false, "I"},
    {Qt::Key_K, PairKeyAction::ShowShortcuts, EitherWindow, false, false, "K"},
    {Qt::Key_F1, PairKeyAction::ShowAbout, BothRoutes, true, false, "F1"},
    {Qt::Key_Question, PairKeyAction::ShowAbout, EitherWindow, false, false, "?"},
};

PairKeyAction routedAction(KeyRoute route, int key, bool lineEditHasFocus, bool hasVideoWindow,
                           bool videoFullScreen)
{
    for (const KeyBinding &binding : kBindings) {
        if (binding.key != key || !(binding.routes & route))
            continue;
        if (lineEditHasFocus && !binding.whileTyping)
            continue;
        if (binding.onlyFullScreen && !videoFullScreen)
            continue;
        // About needs no video window; everything else acts on playback or the picture.
        if (!hasVideoWindow && binding.action != PairKeyAction::ShowAbout &&
            binding.action != PairKeyAction::ShowShortcuts)
            continue;
        return binding.action;
    }
    return PairKeyAction::None;
}

} // namespace

const QList<KeyBinding> &keyBindings()
{
    return kBindings;
}

ActionInfo actionInfo(PairKeyAction action)
{
    for (const ActionInfo &info : kActions)
        if (info.action == action)
            return info;
    return {PairKeyAction::None, "", ""};
}

PairKeyAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                                bool videoFullScreen)
{
    return routedAction(EitherWindow, key, lineEditHasFocus, hasVideoWindow, videoFullScreen);
}

PairKeyAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen)
{
    return routedAction(ControlWindow, key, false, hasVideoWindow, videoFullScreen);
}

QList<ShortcutLine> shortcutLines()
{
    QList<ShortcutLine> lines;
    for (const KeyBinding &binding : kBindings) {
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
