#include "cast_info_rules.h"

#include <cmath>

namespace {

constexpr int maxWidth = 680;
constexpr int minWidth = 420;
constexpr int minHeight = 360;
constexpr int visibleAlpha = 8;

} // namespace

CastInfoGeometry castInfoGeometry(const QRect &availableArea)
{
    // std::lround rounds half away from zero, and absorbs products such as 0.85 * 700 landing a
    // hair below the whole number.
    const int height = int(std::lround(availableArea.height() * 0.80));
    const int width = qMin(int(std::lround(availableArea.width() * 0.85)), maxWidth);
    CastInfoGeometry geometry;
    geometry.minimum = QSize(qMin(width, minWidth), qMin(height, minHeight));
    geometry.frame =
        QRect(availableArea.x() + (availableArea.width() - width) / 2,
              availableArea.y() + (availableArea.height() - height) / 2, width, height);
    return geometry;
}

QRect castInfoFallbackArea()
{
    return QRect(0, 0, 1280, 800);
}

QImage castCropToVisible(const QImage &picture)
{
    if (picture.isNull())
        return QImage();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    int left = argb.width();
    int top = argb.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) > visibleAlpha) {
                left = qMin(left, x);
                right = qMax(right, x);
                top = qMin(top, y);
                bottom = qMax(bottom, y);
            }
        }
    }
    if (right < 0)
        return QImage();
    return argb.copy(QRect(QPoint(left, top), QPoint(right, bottom)));
}
