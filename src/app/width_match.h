#pragma once

#include <QSize>

// The video window's new size when it follows the control window's width and keeps its own
// aspect ratio; an invalid size when nothing should change.
QSize matchedVideoSize(int controlWidth, QSize video);
