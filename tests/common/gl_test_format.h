#pragma once

#include "opengl_defaults.h"

// The player's OpenGL defaults, set before the application object as the program does; Mesa's
// llvmpipe then gives a core context under Xvfb.
inline void useCoreProfileDefaults()
{
    prepareOpenGlDefaults();
}
