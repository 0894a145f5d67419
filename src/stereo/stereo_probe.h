#pragma once

#include "picture_likeness.h"
#include "stereo_layout.h"
#include "two_stream_rule.h"
#include "two_view_rule.h"

#include <chrono>
#include <optional>
#include <string>

// Reads a local file's stereo information with libavformat: the container's own (Matroska
// StereoMode, FFmpeg's stereo3d side data of the stream or of the first decoded frame, which is
// where H.264/HEVC frame packing ends up), and when asked the likeness of the halves of a few
// decoded pictures. Blocking and bounded by the deadline (reads are interrupted when it passes);
// for a worker thread. Any failure leaves the fields empty: nothing decided.
struct StereoProbe {
    std::optional<StereoLayout> container;
    // Two video tracks, one per eye (two_stream_rule.h); a pair is a full side-by-side layout of
    // the container.
    TwoStreamChoice twoStream;
    // An HEVC stream's layers and views (two_view_rule.h); a stream with a second layer is
    // looked at no further.
    TwoViewStream views;
    // The averaged likeness of the pictures looked at; empty when none could be decoded.
    std::optional<LikenessScores> picture;
    int picturesLooked = 0;
    // Why nothing could be read, for the log.
    std::string failure;
};

StereoProbe probeStereoFile(const std::string &utf8Path, bool wantPicture,
                            std::chrono::steady_clock::time_point deadline);
