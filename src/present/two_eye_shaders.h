#pragma once

#include <QByteArray>

// The stages shared by the passes that read both eyes of a packed frame at once: the anaglyphs
// and the interleaved outputs.

// Vertex stage: vUv is the left eye's coordinate (the transform uvTransform), vRightUv the right
// eye's (rightOffset from it). The right eye's coordinate is interpolated rather than added per
// pixel: a uniform read in the fragment stage costs a software rasterizer (llvmpipe) far more
// than a varying, since it is fetched again for every block of pixels.
//
// lines (0 rows, 1 columns, 2 checkerboard) adds vLine for the interleaved outputs, -1 leaves it
// out. Which eye a pixel shows is the parity of its row, column or both on the screen, not in the
// window: a polarised panel's rows do not move with the window. screenPixel is the screen's
// device pixel under the window's bottom-left corner (rows counted from the screen's top), and
// viewport the eye's rectangle in the window. The stage hands on half the screen line at each
// corner; at a pixel's centre its fraction is a quarter (even line) or three quarters (odd), so
// the fragment stage's parity is one step, with no integer work per pixel. rightOnEven 1 puts the
// right eye on the even lines.
QByteArray twoEyeVertexSource(int lines = -1);

// Fragment stage: the lines of `defines` ("#define NAME VALUE"), then the inputs (tex, vUv,
// vRightUv), the output frag and eyeAt(coordinate, range), then `body`. With ranges an eye moved
// sideways by convergence shows black where it leaves its half (leftRange and rightRange are the
// halves' horizontal texture ranges); without, eyeAt only samples.
QByteArray twoEyeFragmentSource(bool ranges, const QByteArray &defines, const char *body);
