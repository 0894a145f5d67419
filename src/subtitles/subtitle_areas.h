#pragma once

#include <QList>
#include <QRect>

// The blocks that shown subtitles cover: the rectangles of libass's images, those that touch or
// lie within gap pixels of each other joined into one. A sign at the top and a line at the
// bottom stay two blocks, so that what avoids them can sit in between.
QList<QRect> joinedSubtitleAreas(const QList<QRect> &pieces, int gap);
