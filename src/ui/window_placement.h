#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

// The top-left at which a window of the given size stays inside the area (a screen's available
// geometry). Sizes count as at least 100 px each way; a window larger than the area is aligned
// to its right or bottom edge.
QPoint clampToArea(const QPoint &point, const QSize &size, const QRect &area);

// Window positions remembered from the last run; empty when not stored.
struct StoredWindowPositions {
    std::optional<QPoint> controlPos;
    std::optional<QPoint> videoPos;
};

// Where the two windows go at start-up.
struct WindowPlacement {
    QPoint controlPos;
    std::optional<QPoint> videoPos; // empty without a video window
};

// A stored video position counts unless it is (0,0) (what a window that was never placed
// reports) or lies below -20000 either way (where some systems park minimised windows).
bool storedVideoPositionCounts(const std::optional<QPoint> &stored);

// The control window goes back to its stored place or, the first time, to the horizontal
// centre with its bottom 30 px above the area's bottom. The video window goes back to its
// stored place when that counts, else directly above the control window with an 8 px gap.
WindowPlacement computeWindowPlacement(const QRect &area, const QSize &controlSize,
                                       const std::optional<QSize> &videoSize,
                                       const StoredWindowPositions &stored);
