#pragma once

#include "stereo_layout.h"

#include <QString>

#include <optional>

// The selector's code ("off", "sbs", "tb", "rb") for a file that opens: the user's remembered
// choice for it first; then what detection found (2D shows as "off"; a 3D layout keeps an
// anaglyph the user had chosen, and is otherwise shown frame-sequentially in its own packing);
// a file nothing decides keeps the stored mode.
QString modeCodeForFile(const std::optional<QString> &remembered, const StereoDetection &detected,
                        const QString &storedCode);
