#include "window_placement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

constexpr int kSmallestSide = 100;
constexpr int kBottomMargin = 30;
constexpr int kGap = 8;

QRect scaled(const QRect &r, double factor)
{
    const auto s = [factor](int v) {
        return int(std::lround(v * factor));
    };
    return QRect(s(r.x()), s(r.y()), s(r.width()), s(r.height()));
}

bool sameDeviceGeometry(const QRect &a, double scaleA, const QRect &b, double scaleB)
{
    const QRect da = scaled(a, scaleA);
    const QRect db = scaled(b, scaleB);
    // Rounding a fractional scale may move an edge by a pixel.
    return std::abs(da.x() - db.x()) <= 1 && std::abs(da.y() - db.y()) <= 1 &&
           std::abs(da.width() - db.width()) <= 1 && std::abs(da.height() - db.height()) <= 1;
}

// The size grown to the width, its shape kept; a size that is wide enough stays as it is.
QSize atLeastWidth(const QSize &size, int width)
{
    if (size.width() >= width || size.width() <= 0)
        return size;
    return QSize(width, int(std::lround(double(size.height()) * width / size.width())));
}

// A place brought from another scale, made to hold the pair docked: as wide as the control
// window, moved up and sideways until the control window fits below it in the area; empty when
// the pair cannot fit at all.
std::optional<QRect> fittedForPair(QRect video, const QRect &area, int titleHeight, QSize control)
{
    video.setSize(atLeastWidth(video.size(), std::min(control.width(), area.width())));
    const int pairWidth = std::max(video.width(), std::min(control.width(), area.width()));
    const int pairHeight = titleHeight + video.height() + kGap + control.height();
    if (pairWidth > area.width() || pairHeight > area.height())
        return std::nullopt;
    const int lowestTop = area.bottom() + 1 - control.height() - kGap - video.height();
    const int rightmostLeft = area.right() + 1 - pairWidth;
    video.moveTo(std::clamp(video.x(), area.left(), rightmostLeft),
                 std::clamp(video.y(), area.top() + titleHeight, lowestTop));
    return video;
}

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

ControlPlace controlPlaceFor(const QRect &video, const QRect &videoFrame, int controlHeight,
                             int minWidth, const QRect &area)
{
    ControlPlace place;
    const int h = controlHeight;
    const int fullWidth = std::clamp(video.width(), std::min(minWidth, area.width()), area.width());
    const auto xInArea = [&area](int x, int w) {
        return std::clamp(x, area.left(), std::max(area.left(), area.right() + 1 - w));
    };
    const auto yInArea = [&area](int y, int height) {
        return std::clamp(y, area.top(), std::max(area.top(), area.bottom() + 1 - height));
    };

    const QRect below(xInArea(video.x(), fullWidth), video.bottom() + 1 + kGap, fullWidth, h);
    if (area.contains(below)) {
        place.rect = below;
        place.docked = below.x() == video.x();
        return place;
    }
    const QRect above(xInArea(video.x(), fullWidth), videoFrame.top() - kGap - h, fullWidth, h);
    if (area.contains(above)) {
        place.rect = above;
        return place;
    }
    // Beside, bottom edges level, as wide as the room allows.
    const int roomRight = area.right() - videoFrame.right() - kGap;
    const int roomLeft = videoFrame.left() - area.left() - kGap;
    const int y = yInArea(video.bottom() + 1 - h, h);
    if (roomRight >= minWidth || roomLeft >= minWidth) {
        const bool right = roomRight >= roomLeft;
        const int w = std::min(fullWidth, right ? roomRight : roomLeft);
        const int x = right ? videoFrame.right() + 1 + kGap : videoFrame.left() - kGap - w;
        place.rect = QRect(x, y, w, h);
        return place;
    }
    // No room anywhere (a maximised picture): over the picture's bottom, on the screen.
    const int w = std::min(fullWidth, area.width());
    const int overY = yInArea(std::min(video.bottom() + 1, area.bottom() + 1) - h, h);
    place.rect = QRect(xInArea(video.x(), w), overY, w, h);
    const QRect covered = place.rect.intersected(video);
    if (!covered.isEmpty())
        place.coveredBottom = video.bottom() - covered.top() + 1;
    return place;
}

QSize defaultVideoSize(const QRect &area)
{
    constexpr QSize kLeast(640, 360);
    const int w = std::min(std::max(area.width() / 2, kLeast.width()), area.width());
    const int h = std::min(std::max(area.height() / 2, kLeast.height()), area.height());
    return QSize(std::max(w, 0), std::max(h, 0));
}

QRect defaultVideoPlace(const QRect &area, const QSize &videoSize, int controlHeight,
                        int controlMinWidth, int titleHeight)
{
    const int maxHeight =
        std::max(kSmallestSide, area.height() - kBottomMargin - controlHeight - kGap - titleHeight);
    const QSize wanted = atLeastWidth(videoSize, controlMinWidth);
    const int w = std::clamp(wanted.width(), kSmallestSide, area.width());
    const int h = std::clamp(wanted.height(), kSmallestSide, maxHeight);
    // The control window takes the video window's width, or its own least width.
    const int pairWidth = std::min(std::max(w, controlMinWidth), area.width());
    const int x = area.center().x() - pairWidth / 2;
    const int controlTop = area.bottom() - kBottomMargin - controlHeight;
    const int y = std::max(area.top() + titleHeight, controlTop - kGap - h);
    return QRect(std::max(area.left(), x), y, w, h);
}

std::optional<QRect> restoredVideoPlace(const StoredPairPlace &stored,
                                        const QList<PairScreen> &screens, int titleHeight,
                                        QSize control)
{
    if (stored.screenName.isEmpty() || !(stored.scale > 0) || stored.scale > 16 ||
        !stored.video.isValid() || !stored.screenGeometry.isValid())
        return std::nullopt;
    for (const PairScreen &screen : screens) {
        if (screen.name != stored.screenName || !(screen.scale > 0))
            continue;
        if (!sameDeviceGeometry(stored.screenGeometry, stored.scale, screen.geometry, screen.scale))
            return std::nullopt;
        const QRect video = scaled(stored.video, stored.scale / screen.scale);
        const QRect &area = screen.available;
        if (video.width() < kSmallestSide || video.height() < kSmallestSide ||
            video.width() > area.width() || video.height() + titleHeight > area.height())
            return std::nullopt;
        // The picture and its title bar fully on the screen; the control window finds a place
        // by the rule.
        if (!area.contains(video.adjusted(0, -titleHeight, 0, 0)))
            return std::nullopt;
        // At another scale the control window is another size beside the same picture: left as
        // it is, it could end up wider than the picture or over it.
        if (std::abs(stored.scale - screen.scale) > 0.01)
            return fittedForPair(video, area, titleHeight, control);
        return video;
    }
    return std::nullopt;
}

bool storedVideoPositionCounts(const std::optional<QPoint> &stored)
{
    constexpr int kParkedBelow = -20000;
    return stored && *stored != QPoint(0, 0) && stored->x() >= kParkedBelow &&
           stored->y() >= kParkedBelow;
}
