#pragma once

#include <QSurfaceFormat>

// The player's OpenGL defaults (3.3 core, one swap per blank), set before the application
// object as the program itself does; Mesa's llvmpipe then gives a core context under Xvfb.
inline void useCoreProfileDefaults()
{
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setVersion(3, 3);
    format.setSwapInterval(1);
    format.setAlphaBufferSize(0);
    QSurfaceFormat::setDefaultFormat(format);
}
