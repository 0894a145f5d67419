#pragma once

// Reading back what the stereo passes put on the screen: colours compared within a tolerance,
// the box of the pixels a test looks for, the Dubois mixes worked out on their own (the tests'
// own copies of the published tables, not the player's), and passes read until they show what
// a test waits for.

#include "capture_window.h"
#include "present_scheduler.h"
#include "stereo_view.h"
#include "wait_limits.h"

#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>

inline QString describe(QRgb c)
{
    return QStringLiteral("(%1,%2,%3)").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
}

inline QString describe(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Every channel within tolerance levels.
inline bool near(QRgb a, QRgb b, int tolerance = 6)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

// The box of the pixels that match.
template <typename Match> QRect boxOf(const QImage &image, Match match)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *row = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (match(row[x]))
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

inline double srgbToLinear(double c)
{
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

inline double linearToSrgb(double c)
{
    return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// Dubois's least-squares tables, rows giving the output's red, green and blue.
struct DuboisTable {
    double left[3][3];
    double right[3][3];
};

inline constexpr DuboisTable kRedCyanTable = {
    {{0.437, 0.449, 0.164}, {-0.062, -0.062, -0.024}, {-0.048, -0.050, -0.017}},
    {{-0.011, -0.032, -0.007}, {0.377, 0.761, 0.009}, {-0.026, -0.093, 1.234}}};
inline constexpr DuboisTable kGreenMagentaTable = {
    {{-0.062, -0.158, -0.039}, {0.284, 0.668, 0.143}, {-0.015, -0.027, 0.021}},
    {{0.529, 0.705, 0.024}, {-0.016, -0.015, -0.065}, {0.009, 0.075, 0.937}}};
inline constexpr DuboisTable kAmberBlueTable = {
    {{1.062, -0.205, 0.299}, {-0.026, 0.908, 0.068}, {-0.038, -0.173, 0.022}},
    {{-0.016, -0.123, -0.017}, {0.006, 0.062, -0.017}, {0.094, 0.185, 0.911}}};

// A table applied in linear light to a left and a right eye's colour.
inline QRgb duboisMix(const DuboisTable &table, QRgb left, QRgb right)
{
    const double a[3] = {srgbToLinear(qRed(left) / 255.0), srgbToLinear(qGreen(left) / 255.0),
                         srgbToLinear(qBlue(left) / 255.0)};
    const double b[3] = {srgbToLinear(qRed(right) / 255.0), srgbToLinear(qGreen(right) / 255.0),
                         srgbToLinear(qBlue(right) / 255.0)};
    int out[3];
    for (int i = 0; i < 3; ++i) {
        double v = 0.0;
        for (int j = 0; j < 3; ++j)
            v += table.left[i][j] * a[j] + table.right[i][j] * b[j];
        out[i] = int(std::lround(255.0 * linearToSrgb(std::clamp(v, 0.0, 1.0))));
    }
    return qRgb(out[0], out[1], out[2]);
}

// Reads back `passes` presenting passes at a time, asking for them where the window does not
// present on its own, until the passes after the first `skip` satisfy ready (given them as a
// list); returns the last ones read. The engine applies a new mode's settings asynchronously,
// so the first passes after a change may still show the old picture.
template <typename Ready>
QList<Capture> passesWhen(CaptureWindow &window, int passes, int skip, Ready ready)
{
    QList<Capture> last;
    for (int round = 0; round < 40; ++round) {
        window.captures.clear();
        window.wanted = passes;
        if (!QTest::qWaitFor(
                [&] {
                    if (!window.presentScheduler()->continuous())
                        window.update();
                    return window.wanted <= 0;
                },
                kEventWaitMs))
            continue;
        last = window.captures.mid(skip);
        if (!last.isEmpty() && ready(last))
            return last;
    }
    return last;
}

// The picture of the first pass that satisfies ready, or the last one read.
template <typename Ready> QImage pictureWhen(CaptureWindow &window, Ready ready)
{
    const QList<Capture> passes = passesWhen(
        window, 1, 0, [&](const QList<Capture> &read) { return ready(read.last().image); });
    return passes.isEmpty() ? QImage() : passes.last().image;
}

// A data table's column "mode" with a row for each interleaved output.
inline void addInterleavedModes()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("rows") << kRowsMode;
    QTest::newRow("columns") << kColumnsMode;
    QTest::newRow("checkerboard") << kCheckerboardMode;
}
