#pragma once

#include <QList>
#include <QRect>
#include <QSize>

// Where a message centred across a window goes: edge pixels below the top, unless that covers
// something to keep clear (subtitles on screen, window pixels from the top left); then just
// below the highest block in the way, so that it stays near the top, or, where no place below
// is free and inside the window, at the top as before. Returns the message's top-left corner.
QPoint overlayMessagePlace(QSize window, QSize message, const QList<QRect> &keepClear, int edge,
                           int gap);
