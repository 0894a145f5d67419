#pragma once

#include "control_choices.h"

#include <QList>

// The 3D mode the control window moves to when the dongle comes or goes: off when it leaves;
// side-by-side when it arrives while the mode is off or red-blue (the frame-sequential modes
// are kept). Returns the index of the item to select, or -1 to leave the selection alone.
int stereoModeIndexAfterPlugChange(const QList<ComboChoice> &choices, int currentIndex,
                                   bool plugged);
