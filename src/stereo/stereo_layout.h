#pragma once

#include <optional>

// Plain types without Qt, so that the detection rules can be called from anywhere (tests, fuzzers).

// How a file packs its picture: a property of the file, apart from how the user shows it.
enum class StereoPacking { Mono, SideBySide, TopBottom };

// Whether each eye of a packed picture was squeezed to half the frame (the usual "half" side by
// side or top-bottom) or keeps its full size. Unknown leaves it to the frame's shape.
enum class EyeSqueeze { Unknown, Half, Full };

struct StereoLayout {
    StereoPacking packing = StereoPacking::Mono;
    EyeSqueeze squeeze = EyeSqueeze::Unknown;
    // The right eye's picture comes first (left half, or the upper half).
    bool rightFirst = false;
    // The eyes are the two views of one stream (MV-HEVC), which the engine packs side by side;
    // with a mono packing the base view plays alone.
    bool twoViews = false;

    bool isStereo() const { return packing != StereoPacking::Mono; }
    bool operator==(const StereoLayout &o) const
    {
        return packing == o.packing && squeeze == o.squeeze && rightFirst == o.rightFirst &&
               twoViews == o.twoViews;
    }
    bool operator!=(const StereoLayout &o) const { return !(*this == o); }
};

// Where a file's layout came from, in the order detection asks.
enum class LayoutSource { None, Container, FileName, Picture };

struct StereoDetection {
    // Empty: nothing decided.
    std::optional<StereoLayout> layout;
    LayoutSource source = LayoutSource::None;
};
