#pragma once

#include <QString>

class QPaintDevice;

// The quiet hint the video window shows while nothing is loaded.
QString idleHintText();

// Draws the hint, centred, over what the device already shows.
void paintIdleHint(QPaintDevice *device);
