#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <optional>

// The window pair's one placement rule, as plain geometry: where the control window goes for a
// given video window, where the pair starts, and whether a remembered place is still good. All
// rectangles are in the logical (device-independent) pixels of the screen they are on.

// The top-left at which a window of the given size stays inside the area (a screen's available
// geometry). Sizes count as at least 100 px each way; a window larger than the area is aligned
// to its right or bottom edge.
QPoint clampToArea(const QPoint &point, const QSize &size, const QRect &area);

// A screen as the placement sees it.
struct PairScreen {
    QString name;
    QRect geometry;
    QRect available;
    double scale = 1.0; // device pixels per logical pixel
};

// Where the control window goes for a video window.
struct ControlPlace {
    QRect rect;
    // Directly below the video window, 8 px apart, left edges aligned.
    bool docked = false;
    // How many pixels of the video window's picture, counted from its bottom edge, the control
    // window covers (only when neither docking nor any side leaves room, as when maximised).
    int coveredBottom = 0;
};

// The control window for a video window whose picture (client area) is video and whose frame,
// title bar included, is videoFrame: docked 8 px below with the video window's width when that
// fits in the area; else beside it (above, right, left), fully in the area; else over the
// picture's bottom, in the area. The width is the video window's, at least minWidth, at most the
// room there is.
ControlPlace controlPlaceFor(const QRect &video, const QRect &videoFrame, int controlHeight,
                             int minWidth, const QRect &area);

// The video window's size at a first start: half the area each way, but never smaller than
// 640 by 360 logical pixels, so that on a small screen at a high scale it grows with the scale
// as the controls do; never larger than the area. (defaultVideoPlace then fits the pair.)
QSize defaultVideoSize(const QRect &area);

// The first place of the pair when nothing good is remembered: the control window centred
// horizontally with its bottom 30 px above the area's bottom and the video window docked above
// it; a video window narrower than the control window's least width grows to it (its shape
// kept), and one too large for the pair shrinks to fit. Returns the video window's picture
// rectangle.
QRect defaultVideoPlace(const QRect &area, const QSize &videoSize, int controlHeight,
                        int controlMinWidth, int titleHeight);

// The video window's remembered place: its normal (not maximised, not full-screen) picture
// rectangle with the screen it was on.
struct StoredPairPlace {
    QRect video;
    QString screenName;
    QRect screenGeometry;
    double scale = 0;
};

// The remembered place on today's screens, or empty when it no longer holds: the screen is gone
// or changed its size in device pixels, the size is not sensible, or the picture and its title
// bar would not be fully on the screen. The same screen at another scale gives the same place in
// device pixels, converted so that the pair still fits as it was meant to: the picture at least
// as wide as the control window (control: its height and least width, in today's logical
// pixels), moved up or sideways where the control window would not fit docked below it; where
// even that leaves no room, the place is dropped. (At the scale it was left at, the place is the
// user's as it was.)
std::optional<QRect> restoredVideoPlace(const StoredPairPlace &stored,
                                        const QList<PairScreen> &screens, int titleHeight,
                                        QSize control);

// A "window/videoPos" of an older version counts unless it is (0,0) (what a window that was
// never placed reports) or lies below -20000 either way (where some systems park minimised
// windows).
bool storedVideoPositionCounts(const std::optional<QPoint> &stored);
