#pragma once

#include <cstdint>
#include <string>

// The monitor that shows the video window, as the vertical-blank sources need it.
struct MonitorTarget {
    // The monitor as a number, compared by the move check: the monitor handle on Windows, the
    // window's screen on Linux. 0 means none.
    std::uint64_t handle = 0;
    // The window's native id (X window or HWND), for sources that wait on the window itself.
    std::uintptr_t nativeWindow = 0;
    // The screen's nominal refresh rate, for the paced fallback.
    double refreshHint = 60.0;
    // The screen's name; on a console session this is the DRM connector's name.
    std::string screenName;
    // The display device name on Windows ("\\.\DISPLAY1").
    std::wstring deviceName;
    bool onX11 = false;
};
