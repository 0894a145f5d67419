#pragma once

#include <QString>

// The words the 3D outputs are stored as, in the order of their numbers (0 "off" to 12 "ab"):
// what `[player] 3dMode` and the per-file memory hold, and what a user's settings file and our
// own checks write. The 3D controller's modes are numbered in this order.
inline constexpr const char *kStereoModeCodes[] = {
    "off",         "sbs",         "tb",         "rb",         "rows", "columns", "checkerboard",
    "tv-sbs-half", "tv-sbs-full", "tv-tb-half", "tv-tb-full", "gm",   "ab"};
inline constexpr int kStereoModeCodeCount =
    int(sizeof(kStereoModeCodes) / sizeof(kStereoModeCodes[0]));

// The code's number, or -1 for a code this version does not know.
int stereoModeCodeNumber(const QString &code);
