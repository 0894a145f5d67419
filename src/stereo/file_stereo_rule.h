#pragma once

#include "stereo_layout.h"

#include <QString>

#include <optional>

// The selector's code (stereo_settings.h) for a file that opens: the user's remembered
// choice for it first; then what detection found, shown in the output the user last chose
// (the stored mode): a 2D file shows as "off"; a 3D file keeps an output that takes its eyes
// from the file's layout (the anaglyphs, the passive screens, the TVs), goes from
// one shutter mode to the one of its own packing ("sbs" or "tb"), and stays "off" for a user
// who watches flat (without glasses one eye a refresh is only flicker; plugging the dongle in
// moves the stored mode to a shutter mode by itself). A file nothing decides keeps the stored
// mode. An unknown stored code is "off".
//
// outputFor3D, when it is a known code, is the output the user wants 3D files in whatever was
// chosen last: it takes the stored mode's place for a file detected as 3D (the same shutter rule
// holds); empty leaves the stored mode.
QString modeCodeForFile(const std::optional<QString> &remembered, const StereoDetection &detected,
                        const QString &storedMode, const QString &outputFor3D = QString());
