#include "key_routing.h"

#include <Qt>

namespace {

PairKeyAction depthKeyAction(int key)
{
    switch (key) {
    case Qt::Key_BracketLeft:
        return PairKeyAction::ConvergenceLess;
    case Qt::Key_BracketRight:
        return PairKeyAction::ConvergenceMore;
    case Qt::Key_Semicolon:
        return PairKeyAction::SubtitlesFarther;
    case Qt::Key_Apostrophe:
        return PairKeyAction::SubtitlesNearer;
    default:
        return PairKeyAction::None;
    }
}

} // namespace

PairKeyAction filteredKeyAction(int key, bool lineEditHasFocus, bool hasVideoWindow,
                                bool videoFullScreen)
{
    if (key == Qt::Key_F1)
        return PairKeyAction::ShowAbout;
    if (lineEditHasFocus || !hasVideoWindow)
        return PairKeyAction::None;
    switch (key) {
    case Qt::Key_Left:
        return PairKeyAction::SeekStepBack;
    case Qt::Key_Right:
        return PairKeyAction::SeekStepForward;
    case Qt::Key_Up:
        return PairKeyAction::VolumeUp;
    case Qt::Key_Down:
        return PairKeyAction::VolumeDown;
    case Qt::Key_Space:
        return PairKeyAction::TogglePause;
    case Qt::Key_Escape:
        return videoFullScreen ? PairKeyAction::LeaveFullScreen : PairKeyAction::None;
    case Qt::Key_E:
        return PairKeyAction::SwapEyes;
    case Qt::Key_F:
        return PairKeyAction::ToggleFullScreen;
    case Qt::Key_M:
        return PairKeyAction::ToggleMute;
    default:
        return depthKeyAction(key);
    }
}

PairKeyAction controlKeyAction(int key, bool hasVideoWindow, bool videoFullScreen)
{
    if (key == Qt::Key_F1)
        return PairKeyAction::ShowAbout;
    if (!hasVideoWindow)
        return PairKeyAction::None;
    switch (key) {
    case Qt::Key_Up:
        return PairKeyAction::VolumeUp;
    case Qt::Key_Down:
        return PairKeyAction::VolumeDown;
    case Qt::Key_Escape:
        return videoFullScreen ? PairKeyAction::LeaveFullScreen : PairKeyAction::None;
    case Qt::Key_Space:
        return PairKeyAction::TogglePause;
    case Qt::Key_Left:
        return PairKeyAction::SeekBack;
    case Qt::Key_Right:
        return PairKeyAction::SeekForward;
    case Qt::Key_E:
        return PairKeyAction::SwapEyes;
    default:
        return depthKeyAction(key);
    }
}
