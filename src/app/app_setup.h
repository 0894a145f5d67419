#pragma once

class QApplication;

// Before the application object: desktop OpenGL and the default 3.3 core surface format.
void prepareOpenGlDefaults();

// Right after it: version, style, palette and the identity that also names the settings store.
void applyApplicationIdentity(QApplication &app);
