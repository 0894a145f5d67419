#pragma once

#include "hevc_layers.h"

#include <vector>

// Whether an HEVC stream's two views (MV-HEVC, as phones and headsets record stereo video) can
// be shown as a stereo pair, from what the probe read of it. Plain types, so that tests and the
// probe can call it.
struct TwoViewStream {
    // The layers of the stream's parameter sets in the container (hvcC and lhvC) and of its
    // first packets.
    HevcLayers containerLayers;
    HevcLayers packetLayers;
    // The decoder of this process can be asked for every view (FFmpeg 7.1 and later); then
    // what it said follows.
    bool decoderKnowsViews = false;
    std::vector<int> viewIds;
    // One of libavutil's AVStereo3DView numbers (1 left, 2 right) for each view id; empty when
    // the file does not say.
    std::vector<int> viewPositions;
    // The sizes of the pictures the first instant gave, in decoding order (base view first).
    struct Size {
        int width = 0;
        int height = 0;
    };
    std::vector<Size> firstPictures;
};

enum class TwoViewProblem {
    None,
    // The engine under the player decodes the base view only.
    EngineBaseOnly,
    // A second layer that is not a view (depth, alpha, a scalable enhancement).
    NotAView,
    MoreThanTwoViews,
    SizesDiffer,
    // The second view's pictures do not decode.
    SecondViewDamaged,
};

struct TwoViewChoice {
    enum class Kind {
        // One layer: an ordinary stream.
        None,
        // Both views, packed side by side by the engine, each at its full size.
        Pair,
        // The base view plays in 2D, and problem says why.
        BaseOnly,
    };
    Kind kind = Kind::None;
    int leftView = 0;
    int rightView = 1;
    // The second view's parameter sets are in the container, so a seek lands with both views;
    // without them only a start from the beginning has the second view.
    bool seekKeepsViews = false;
    TwoViewProblem problem = TwoViewProblem::None;
};

// Left and right from the views' positions where the file gives them, else the first view id
// on the left. engineDecodesViews: the engine under the player can give both views.
TwoViewChoice twoViewChoiceFor(const TwoViewStream &stream, bool engineDecodesViews);
