// Stereo layout detection from what a file brings: its name, its container's stereo tags and
// side data, and its first picture.
//
// Input: the first byte picks which reader gets the rest.
#include "fuzz_check.h"

#include "picture_likeness.h"
#include "stereo_container_tags.h"
#include "stereo_decision.h"
#include "stereo_name_hint.h"

#include <cmath>
#include <cstring>
#include <string_view>

namespace {

bool valid(const StereoLayout &layout)
{
    // A packing's order and squeeze mean nothing for a flat picture.
    return layout.isStereo() || (!layout.rightFirst && layout.squeeze == EyeSqueeze::Unknown);
}

void checkDecision(const std::optional<StereoLayout> &container, const NameHint &name,
                   const std::optional<LikenessScores> &picture)
{
    const StereoDetection detection = decideStereoLayout(container, name, picture);
    FUZZ_CHECK(detection.layout.has_value() == (detection.source != LayoutSource::None));
    if (container)
        FUZZ_CHECK(detection.source == LayoutSource::Container);
    if (!container && name.kind == NameHint::Kind::Layout)
        FUZZ_CHECK(detection.source == LayoutSource::FileName);
    // A bare "3d" in the name never ends as a flat picture.
    if (!container && name.kind == NameHint::Kind::Stereo && detection.layout)
        FUZZ_CHECK(detection.layout->isStereo());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string_view text(reinterpret_cast<const char *>(data) + 1, size - 1);
    switch (data[0] % 4) {
    case 0: {
        const NameHint hint = stereoHintFromName(text);
        if (hint.kind == NameHint::Kind::Layout)
            FUZZ_CHECK(hint.layout.isStereo() && valid(hint.layout));
        checkDecision(std::nullopt, hint, std::nullopt);
        checkDecision(StereoLayout{}, hint, std::nullopt);
        break;
    }
    case 1: {
        const std::optional<StereoLayout> layout = layoutFromMatroskaStereoMode(text);
        if (layout)
            FUZZ_CHECK(valid(*layout));
        checkDecision(layout, stereoHintFromName(text), std::nullopt);
        break;
    }
    case 2: {
        int type = 0, flags = 0;
        std::memcpy(&type, text.data(), std::min<size_t>(sizeof type, text.size()));
        if (text.size() > sizeof type)
            std::memcpy(&flags, text.data() + sizeof type,
                        std::min<size_t>(sizeof flags, text.size() - sizeof type));
        const std::optional<StereoLayout> layout = layoutFromStereo3D(type, flags);
        if (layout)
            FUZZ_CHECK(valid(*layout));
        break;
    }
    default: {
        // A grey picture: the next byte gives the width (0..255), the rest its rows.
        if (text.empty())
            return 0;
        GreyPicture picture;
        picture.width = uchar(text[0]);
        const std::string_view pixels = text.substr(1);
        picture.height = picture.width ? int(pixels.size() / size_t(picture.width)) : 0;
        picture.pixels.assign(pixels.begin(),
                              pixels.begin() + size_t(picture.width) * size_t(picture.height));
        const LikenessScores scores = likenessOf(picture);
        for (const double score : {scores.sideBySide, scores.topBottom}) {
            FUZZ_CHECK(std::isfinite(score));
            FUZZ_CHECK(score >= -1.0 - 1e-9 && score <= 1.0 + 1e-9);
        }
        FUZZ_CHECK(std::isfinite(scores.detail) && scores.detail >= 0.0);
        const std::optional<StereoLayout> judged = judgeLikeness(scores);
        if (judged)
            FUZZ_CHECK(valid(*judged));
        NameHint bare;
        bare.kind = NameHint::Kind::Stereo;
        checkDecision(std::nullopt, bare, scores);
        checkDecision(std::nullopt, NameHint{}, scores);
        break;
    }
    }
    return 0;
}
