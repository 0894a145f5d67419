#pragma once

#include <QString>

// What the engine can do with a two-view (MV-HEVC) stream, and how it is asked to.

// Whether an engine on this FFmpeg (libmpv's "ffmpeg-version": "7.1.5", "n7.1", "5.1.6-0+deb12u1")
// decodes every view of such a stream: FFmpeg 7.1 and later. A version it cannot read (a git
// snapshot's "N-…") counts as no: the file then plays its first view in 2D, which is never wrong.
bool ffmpegDecodesViews(const QString &ffmpegVersion);
