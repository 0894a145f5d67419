#include "width_match.h"

#include <algorithm>
#include <cmath>

QSize matchedVideoSize(int controlWidth, QSize video)
{
    if (controlWidth <= 0 || video.width() <= 0 || video.height() <= 0)
        return QSize();
    const double height = double(video.height()) * controlWidth / video.width();
    const QSize matched(controlWidth, std::max(1L, std::lround(height)));
    return matched == video ? QSize() : matched;
}
