#include "overlay_placement.h"

#include <algorithm>

QPoint overlayMessagePlace(QSize window, QSize message, const QList<QRect> &keepClear, int edge,
                           int gap)
{
    const int x = (window.width() - message.width()) / 2;
    auto fits = [&](int y) {
        const QRect place(QPoint(x, y), message);
        if (y < 0 || place.bottom() >= window.height())
            return false;
        return std::none_of(keepClear.begin(), keepClear.end(), [&](const QRect &area) {
            return area.adjusted(-gap, -gap, gap, gap).intersects(place);
        });
    };
    // The usual place first, then under each block, from the top down.
    QList<int> candidates{edge};
    for (const QRect &area : keepClear)
        candidates.append(area.bottom() + 1 + gap);
    std::sort(candidates.begin(), candidates.end());
    for (int y : candidates)
        if (y >= edge && fits(y))
            return QPoint(x, y);
    // Above a block that reaches down from below the edge (a sign low on a short window).
    for (const QRect &area : keepClear) {
        const int y = area.top() - gap - message.height();
        if (fits(y))
            return QPoint(x, y);
    }
    return QPoint(x, edge);
}
