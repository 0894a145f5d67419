#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// The pure rules behind the cast information dialog, apart from the widgets so that tests can
// feed them any screen and any picture.

struct CastInfoGeometry {
    QRect frame;   // size and place of the dialog
    QSize minimum; // its minimum size
};

// Sized from the available area of the screen it opens on: 85 % of the width up to 680, 80 % of
// the height, centred; never required to be larger than 420 by 360.
CastInfoGeometry castInfoGeometry(const QRect &availableArea);

// The area used when there is no screen at all.
QRect castInfoFallbackArea();

// The picture cropped to the box of its pixels with alpha above 8, converted to ARGB32; a null
// image when no pixel is that opaque (or the picture is null).
QImage castCropToVisible(const QImage &picture);
