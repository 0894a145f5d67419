#include "player_commands.h"

#include "command_texts.h"
#include "commands_log.h"
#include "playback_model.h"
#include "seek_step.h"
#include "stereo_controller.h"
#include "time_text.h"

#include <QDir>

#include <algorithm>
#include <cmath>

const char *commandSourceName(CommandSource source)
{
    switch (source) {
    case CommandSource::Key:
        return "key";
    case CommandSource::Wheel:
        return "wheel";
    case CommandSource::Button:
        return "button";
    case CommandSource::Slider:
        return "slider";
    case CommandSource::Selector:
        return "selector";
    case CommandSource::Picture:
        return "picture";
    case CommandSource::Menu:
        return "menu";
    case CommandSource::Desktop:
        return "desktop";
    case CommandSource::Phone:
        return "phone";
    }
    return "?";
}

PlayerCommands::PlayerCommands(PlaybackModel *playback, StereoController *stereo, QObject *parent)
    : QObject(parent), m_playback(playback), m_stereo(stereo)
{}

void PlayerCommands::setHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

void PlayerCommands::announce(const QString &text)
{
    if (!text.isEmpty())
        emit announced(text);
}

void PlayerCommands::announceAboutMedia(const QString &text)
{
    if (needsMedia())
        announce(text);
}

bool PlayerCommands::refuse(const QString &sentence)
{
    qCDebug(lcCommands) << "refused:" << sentence;
    announce(sentence);
    return false;
}

void PlayerCommands::announceDone(CommandSource source, const QString &text)
{
    // A slider or a button shows its own result; the overlay is for the other sources.
    if (source != CommandSource::Slider && source != CommandSource::Button)
        announce(text);
}

bool PlayerCommands::needsMedia() const
{
    return m_playback && (m_playback->mediaLoaded() || m_playback->isOpening());
}

bool PlayerCommands::perform(PlayerAction action, CommandSource source, double argument)
{
    qCDebug(lcCommands) << actionInfo(action).name << "from" << commandSourceName(source)
                        << argument;
    switch (action) {
    case PlayerAction::None:
        return false;
    case PlayerAction::ShowAbout:
        return runHook(m_hooks.showAbout);
    case PlayerAction::ShowShortcuts:
        return runHook(m_hooks.showShortcuts);
    case PlayerAction::ShowSettings:
        return runHook(m_hooks.showSettings);
    case PlayerAction::ToggleFullScreen:
        return runHook(m_hooks.toggleFullScreen);
    case PlayerAction::LeaveFullScreen:
        return runHook(m_hooks.leaveFullScreen);
    case PlayerAction::ShowControls:
        return runHook(m_hooks.showControls);
    case PlayerAction::ToggleStatistics:
        return runHook(m_hooks.toggleStatistics);
    case PlayerAction::ShowDisplayCheck:
        return runHook(m_hooks.showDisplayCheck);
    case PlayerAction::Quit:
        return runHook(m_hooks.quit);
    case PlayerAction::SetStereoMode:
    case PlayerAction::SwapEyes:
    case PlayerAction::ConvergenceLess:
    case PlayerAction::ConvergenceMore:
    case PlayerAction::SubtitlesFarther:
    case PlayerAction::SubtitlesNearer:
    case PlayerAction::SetAnaglyph:
    case PlayerAction::SetShowStoredFrame:
    case PlayerAction::SetRightEyeOnEvenLines:
        return performStereo(action, std::isfinite(argument) ? int(std::lround(argument)) : 0,
                             source);
    case PlayerAction::SetBaseAdvance:
        return setBaseAdvance(int(std::lround(argument)), source);
    default:
        break;
    }
    if (!m_playback)
        return refuse(CommandRefusal::noVideo());
    switch (action) {
    case PlayerAction::TogglePause:
    case PlayerAction::Play:
    case PlayerAction::Pause:
        if (!needsMedia())
            return refuse(CommandRefusal::noVideo());
        // At the end of the last video Play starts it again, as a stopped player would.
        if (m_playback->atEnd() && action != PlayerAction::Pause) {
            m_playback->seekTo(0.0);
            m_playback->resume();
            announce(QStringLiteral("From the beginning"));
            return true;
        }
        if (action == PlayerAction::Play)
            m_playback->resume();
        else if (action == PlayerAction::Pause)
            m_playback->pause();
        else
            m_playback->togglePause();
        return true;
    case PlayerAction::Stop:
        m_playback->stop();
        return true;
    case PlayerAction::SeekBack:
        return seekBy(-kSeekStep, source);
    case PlayerAction::SeekForward:
        return seekBy(kSeekStep, source);
    case PlayerAction::SeekTo:
        return seekTo(argument, source);
    case PlayerAction::SeekBackFine:
        return seekBy(-kFineSeekStep, source);
    case PlayerAction::SeekForwardFine:
        return seekBy(kFineSeekStep, source);
    case PlayerAction::SeekBackLong:
        return seekBy(-kLongSeekStep, source);
    case PlayerAction::SeekForwardLong:
        return seekBy(kLongSeekStep, source);
    case PlayerAction::SeekToStart:
        return seekToEnd(false, source);
    case PlayerAction::SeekToEnd:
        return seekToEnd(true, source);
    case PlayerAction::FrameForward:
        return stepFrame(true);
    case PlayerAction::FrameBack:
        return stepFrame(false);
    case PlayerAction::SpeedDown:
        return changeSpeed(-0.1);
    case PlayerAction::SpeedUp:
        return changeSpeed(+0.1);
    case PlayerAction::SpeedReset:
        return changeSpeed(0.0);
    case PlayerAction::SubtitleDelayLess:
        return changeDelay(true, -kDelayStepMs / 1000.0);
    case PlayerAction::SubtitleDelayMore:
        return changeDelay(true, kDelayStepMs / 1000.0);
    case PlayerAction::SubtitleDelayReset:
        return changeDelay(true, 0.0);
    case PlayerAction::AudioDelayLess:
        return changeDelay(false, -kDelayStepMs / 1000.0);
    case PlayerAction::AudioDelayMore:
        return changeDelay(false, kDelayStepMs / 1000.0);
    case PlayerAction::AudioDelayReset:
        return changeDelay(false, 0.0);
    case PlayerAction::Screenshot:
        if (!m_playback->mediaLoaded())
            return refuse(CommandRefusal::noVideo());
        return runHook(m_hooks.screenshot);
    case PlayerAction::LoadSubtitleFile:
        if (!m_playback->mediaLoaded())
            return refuse(CommandRefusal::noVideo());
        return runHook(m_hooks.chooseSubtitleFile);
    case PlayerAction::VolumeUp:
        return setVolume(m_playback->volume() + kVolumeStep, source);
    case PlayerAction::VolumeDown:
        return setVolume(m_playback->volume() - kVolumeStep, source);
    case PlayerAction::SetVolume:
        return setVolume(std::isfinite(argument) ? int(std::lround(argument)) : 0, source);
    case PlayerAction::ToggleMute:
        return toggleMute(source);
    case PlayerAction::NextFile:
        return stepFile(+1);
    case PlayerAction::PreviousFile:
        return stepFile(-1);
    case PlayerAction::CycleAudioTrack:
        return cycleTrack(QStringLiteral("audio"));
    case PlayerAction::CycleSubtitleTrack:
        return cycleTrack(QStringLiteral("sub"));
    case PlayerAction::SelectAudioTrack:
        return selectTrack(QStringLiteral("audio"), int(std::lround(argument)));
    case PlayerAction::SelectSubtitleTrack:
        return selectTrack(QStringLiteral("sub"), int(std::lround(argument)));
    default:
        return false;
    }
}

bool PlayerCommands::runHook(const std::function<void()> &hook)
{
    if (!hook)
        return false;
    hook();
    return true;
}

bool PlayerCommands::seekBy(double delta, CommandSource source)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    const double duration = m_playback->duration();
    // Kept within the video: a step past either end lands on it.
    const std::optional<SeekStep> step = seekStep(m_playback->position(), duration, delta);
    if (!step)
        return refuse(CommandRefusal::notSeekable());
    m_playback->seekTo(step->target);
    emit seekStarted(step->target, duration);
    announceDone(source, seekMessage(step->target, duration));
    return true;
}

bool PlayerCommands::seekTo(double target, CommandSource source)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    const double duration = m_playback->duration();
    if (!(duration > 0.0))
        return refuse(CommandRefusal::notSeekable());
    if (!std::isfinite(target))
        return refuse(CommandRefusal::notSeekable());
    if (target > duration)
        return refuse(CommandRefusal::pastTheEnd(duration));
    const double place = std::max(target, 0.0);
    m_playback->seekTo(place);
    emit seekStarted(place, duration);
    announceDone(source, seekMessage(place, duration));
    return true;
}

bool PlayerCommands::seekToEnd(bool end, CommandSource source)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    const double duration = m_playback->duration();
    if (!(duration > 0.0))
        return refuse(CommandRefusal::notSeekable());
    return seekTo(end ? duration : 0.0, source);
}

bool PlayerCommands::stepFrame(bool forward)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    m_playback->stepFrame(forward);
    announce(forward ? QStringLiteral("One frame forward") : QStringLiteral("One frame back"));
    return true;
}

// A step of 0 goes back to normal.
bool PlayerCommands::changeSpeed(double step)
{
    if (!needsMedia())
        return refuse(CommandRefusal::noVideo());
    announce(speedText(m_playback->setSpeed(step == 0.0 ? 1.0 : m_playback->speed() + step)));
    return true;
}

bool PlayerCommands::changeDelay(bool subtitles, double step)
{
    if (!needsMedia())
        return refuse(CommandRefusal::noVideo());
    if (subtitles) {
        const double delay =
            m_playback->setSubtitleDelay(step == 0.0 ? 0.0 : m_playback->subtitleDelay() + step);
        announce(delayText(QStringLiteral("Subtitle"), delay));
    } else {
        const double delay =
            m_playback->setAudioDelay(step == 0.0 ? 0.0 : m_playback->audioDelay() + step);
        announce(delayText(QStringLiteral("Audio"), delay));
    }
    return true;
}

bool PlayerCommands::setVolume(int level, CommandSource source)
{
    // Any change of the level ends a mute; the level itself stays the user's 0..100.
    m_playback->setMuted(false);
    m_playback->setVolume(std::clamp(level, 0, 100));
    announceDone(source, volumeText(m_playback->volume(), false));
    return true;
}

bool PlayerCommands::toggleMute(CommandSource source)
{
    m_playback->setMuted(!m_playback->isMuted());
    announceDone(source, volumeText(m_playback->volume(), m_playback->isMuted()));
    return true;
}

bool PlayerCommands::canStep(int step) const
{
    if (!m_playback)
        return false;
    return step > 0 ? m_playback->playlist().hasNext() : m_playback->playlist().hasPrevious();
}

bool PlayerCommands::stepFile(int step)
{
    const FolderPlaylist &playlist = m_playback->playlist();
    const QString target = step > 0 ? playlist.next() : playlist.previous();
    if (target.isEmpty() || !m_hooks.openFile)
        return refuse(step > 0 ? CommandRefusal::noNext(false) : CommandRefusal::noPrevious(false));
    m_hooks.openFile(QDir::toNativeSeparators(target));
    return true;
}

bool PlayerCommands::cycleTrack(const QString &type)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    announce(m_playback->cycleTrack(type));
    return true;
}

bool PlayerCommands::selectTrack(const QString &type, int id)
{
    if (!m_playback->mediaLoaded())
        return refuse(CommandRefusal::noVideo());
    const QList<MediaTrack> &tracks = m_playback->tracks();
    const bool present =
        id <= 0 || std::any_of(tracks.cbegin(), tracks.cend(), [&](const MediaTrack &track) {
            return track.type == type && track.id == id;
        });
    if (!present)
        return refuse(CommandRefusal::trackGone(type, id));
    announce(m_playback->selectTrack(type, id));
    return true;
}

bool PlayerCommands::setBaseAdvance(int advance, CommandSource source)
{
    if (!m_hooks.setBaseAdvance)
        return false;
    const int a = std::clamp(advance, 0, 15);
    m_hooks.setBaseAdvance(a);
    announceDone(source, baseAdvanceText(a));
    return true;
}

bool PlayerCommands::performStereo(PlayerAction action, int value, CommandSource source)
{
    if (!m_stereo)
        return false;
    const StereoSettings now = m_stereo->settings();
    switch (action) {
    case PlayerAction::SetStereoMode: {
        // The phone's numbers are clamped to its four where it is read; the selector has all.
        const int mode = std::clamp(value, 0, kLastStereoMode);
        m_stereo->setMode(stereoModeFromNumber(mode), StereoChange::UserChoice);
        // The phone names the modes in full.
        announce(stereoModeText(mode, source == CommandSource::Phone));
        return true;
    }
    case PlayerAction::SetAnaglyph: {
        const AnaglyphStyle style = value == 1 ? AnaglyphStyle::Dubois : AnaglyphStyle::Simple;
        m_stereo->setAnaglyph(style, StereoChange::UserChoice);
        announceDone(source, anaglyphText(style));
        return true;
    }
    // Settings of how the output looks rather than commands: the menu's tick shows them, and
    // they hold in every mode (they show once the mode needs them).
    case PlayerAction::SetShowStoredFrame:
        m_stereo->setShowStoredFrame(value != 0, StereoChange::UserChoice);
        return true;
    case PlayerAction::SetRightEyeOnEvenLines:
        m_stereo->setRightOnEvenLines(value != 0, StereoChange::UserChoice);
        return true;
    default:
        break;
    }
    // The eyes' settings mean nothing without two eyes.
    if (!isStereoOutput(now.mode))
        return refuse(CommandRefusal::needsStereoMode());
    switch (action) {
    case PlayerAction::SwapEyes:
        m_stereo->setSwapEyes(!now.swapEyes, StereoChange::UserChoice);
        announce(swapText(m_stereo->settings().swapEyes));
        return true;
    case PlayerAction::ConvergenceLess:
    case PlayerAction::ConvergenceMore:
        m_stereo->setConvergence(
            now.convergence + (action == PlayerAction::ConvergenceMore ? kDepthStep : -kDepthStep),
            StereoChange::UserChoice);
        announce(convergenceText(m_stereo->settings().convergence));
        return true;
    case PlayerAction::SubtitlesFarther:
    case PlayerAction::SubtitlesNearer:
        m_stereo->setSubtitleDepth(now.subtitleDepth + (action == PlayerAction::SubtitlesNearer
                                                            ? kDepthStep
                                                            : -kDepthStep),
                                   StereoChange::UserChoice);
        announce(subtitleDepthText(m_stereo->settings().subtitleDepth));
        return true;
    default:
        return false;
    }
}
