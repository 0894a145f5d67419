#pragma once

#include "opengl_defaults.h"

class QApplication;

// Right after the application object: version, style, palette and the identity that also names the
// settings store.
void applyApplicationIdentity(QApplication &app);
