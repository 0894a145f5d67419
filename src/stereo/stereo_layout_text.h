#pragma once

#include "stereo_layout.h"
#include "two_view_rule.h"

#include <QString>

// A short text for the control window and the overlay: "2D", "SBS", "half TB, right first",
// "two views".
QString layoutText(const StereoLayout &layout);
// "container", "file name", "picture"; empty for None.
QString layoutSourceText(LayoutSource source);
// The sentence that says why a file with two views plays its first one in 2D; empty for None.
QString twoViewProblemText(TwoViewProblem problem);
