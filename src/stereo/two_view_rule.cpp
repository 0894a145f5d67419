/*
 * Sorts a stream into stereo pair, base view in 2D, or ordinary single-layer playback. The checks
 * run in order and the first that fails names the problem, so the engine's own limit is reported
 * only for a stream that passed the others.
 */
#include "two_view_rule.h"

#include <utility>

namespace {

constexpr int kPositionLeft = 1;
constexpr int kPositionRight = 2;

TwoViewChoice baseOnly(TwoViewProblem problem)
{
    TwoViewChoice choice;
    choice.kind = TwoViewChoice::Kind::BaseOnly;
    choice.problem = problem;
    return choice;
}

} // namespace

TwoViewChoice twoViewChoiceFor(const TwoViewStream &stream, bool engineDecodesViews)
{
    HevcLayers layers = stream.containerLayers;
    layers.add(stream.packetLayers);
    if (layers.extraLayers() == 0 && stream.viewIds.size() < 2)
        return TwoViewChoice{};
    if (layers.extraLayers() > 1 || stream.viewIds.size() > 2)
        return baseOnly(TwoViewProblem::MoreThanTwoViews);
    TwoViewChoice choice;
    // Clearing bit 0 leaves the layers above the base: a mask of 1 gives false, 3 gives true.
    // Layers seen only in packets do not count.
    choice.seekKeepsViews = (stream.containerLayers.parameterSets & ~std::uint64_t(1)) != 0;
    if (stream.decoderKnowsViews) {
        // A decoder that knows views lists a second layer among them only when it is one.
        if (stream.viewIds.size() < 2)
            return baseOnly(TwoViewProblem::NotAView);
        if (stream.firstPictures.size() < 2)
            return baseOnly(TwoViewProblem::SecondViewDamaged);
        const TwoViewStream::Size &a = stream.firstPictures[0];
        const TwoViewStream::Size &b = stream.firstPictures[1];
        if (a.width != b.width || a.height != b.height)
            return baseOnly(TwoViewProblem::SizesDiffer);
        choice.leftView = stream.viewIds[0];
        choice.rightView = stream.viewIds[1];
        // Positions {2, 1} with ids {0, 1} give left 1 and right 0; missing or other positions
        // keep the order of the ids.
        if (stream.viewPositions.size() == 2 && stream.viewPositions[0] == kPositionRight &&
            stream.viewPositions[1] == kPositionLeft)
            std::swap(choice.leftView, choice.rightView);
    }
    if (!engineDecodesViews) {
        TwoViewChoice base = baseOnly(TwoViewProblem::EngineBaseOnly);
        // baseOnly() starts from the defaults, so this flag has to be carried over.
        base.seekKeepsViews = choice.seekKeepsViews;
        return base;
    }
    choice.kind = TwoViewChoice::Kind::Pair;
    return choice;
}
