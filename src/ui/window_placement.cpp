#include "window_placement.h"

#include <algorithm>

namespace {

constexpr int kSmallestSide = 100;
constexpr int kBottomMargin = 30;
constexpr int kGap = 8;
constexpr int kParkedBelow = -20000;

} // namespace

QPoint clampToArea(const QPoint &point, const QSize &size, const QRect &area)
{
    const int w = std::max(size.width(), kSmallestSide);
    const int h = std::max(size.height(), kSmallestSide);
    // The upper bound comes last on purpose: an oversized window ends up flush with the right or
    // bottom edge rather than the left or top.
    int x = std::max(point.x(), area.left());
    x = std::min(x, area.right() + 1 - w);
    int y = std::max(point.y(), area.top());
    y = std::min(y, area.bottom() + 1 - h);
    return QPoint(x, y);
}

bool storedVideoPositionCounts(const std::optional<QPoint> &stored)
{
    return stored && *stored != QPoint(0, 0) && stored->x() >= kParkedBelow &&
           stored->y() >= kParkedBelow;
}

WindowPlacement computeWindowPlacement(const QRect &area, const QSize &controlSize,
                                       const std::optional<QSize> &videoSize,
                                       const StoredWindowPositions &stored)
{
    WindowPlacement placement;
    const QPoint controlWanted = stored.controlPos
                                     ? *stored.controlPos
                                     : QPoint(area.center().x() - controlSize.width() / 2,
                                              area.bottom() - controlSize.height() - kBottomMargin);
    placement.controlPos = clampToArea(controlWanted, controlSize, area);
    if (!videoSize)
        return placement;
    const QPoint videoWanted = storedVideoPositionCounts(stored.videoPos)
                                   ? *stored.videoPos
                                   : QPoint(placement.controlPos.x(),
                                            placement.controlPos.y() - videoSize->height() - kGap);
    placement.videoPos = clampToArea(videoWanted, *videoSize, area);
    return placement;
}
