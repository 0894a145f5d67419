/*
 * Finds where one eye's picture goes in the window, fitting the largest centred rectangle of that
 * eye's shape.
 */
#include "eye_layout.h"

#include <algorithm>
#include <cmath>

bool isStereoMode(int stereoMode)
{
    return stereoMode >= 1 && stereoMode <= 3;
}

double eyeAspectFor(int stereoMode, QSize frameDisplaySize)
{
    if (frameDisplaySize.width() <= 0 || frameDisplaySize.height() <= 0)
        return 0.0;
    const double frame = double(frameDisplaySize.width()) / frameDisplaySize.height();
    switch (stereoMode) {
    case 1:
    case 3:
        // A 3840x1080 frame is 3.56 wide, so each eye gets 1.78; a 1920x1080 frame stays at 1.78.
        return frame >= 2.5 ? frame / 2.0 : frame;
    case 2:
        // A 1920x2160 frame is 0.89, doubled to 1.78.
        return frame <= 1.2 ? frame * 2.0 : frame;
    default:
        return frame;
    }
}

QRect eyeRectFor(int stereoMode, QSize frameDisplaySize, QSize windowPixels)
{
    const int w = windowPixels.width();
    const int h = windowPixels.height();
    if (!isStereoMode(stereoMode) || w <= 0 || h <= 0)
        return QRect(0, 0, std::max(w, 0), std::max(h, 0));
    const double aspect = eyeAspectFor(stereoMode, frameDisplaySize);
    if (aspect <= 0.0)
        return QRect();
    int eyeW = w;
    int eyeH = h;
    // The window is wider than the eye here, so height limits. Otherwise width does: at 16:9, a
    // 1920x1200 window gives 1920x1080 with y at 60.
    if (double(w) / h > aspect)
        eyeW = std::clamp(int(std::lround(h * aspect)), 1, w);
    else
        eyeH = std::clamp(int(std::lround(w / aspect)), 1, h);
    return QRect((w - eyeW) / 2, (h - eyeH) / 2, eyeW, eyeH);
}
