#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reads which HEVC layers a stream carries from its NAL unit headers (nuh_layer_id), as plain
// functions over bytes so that any input can be thrown at them. A two-view (MV-HEVC) stream
// carries its second view as layer 1; a decoder that knows only the base layer skips it, so this
// is how a player on such a decoder still learns that the file has a second layer.

struct HevcLayers {
    // Bit n set: a NAL unit of layer n was seen (layers 0..63).
    std::uint64_t seen = 0;
    // Bit n set: a parameter set (VPS, SPS or PPS) of layer n was seen.
    std::uint64_t parameterSets = 0;
    // The bytes did not parse as NAL units the whole way (a truncated or damaged packet).
    bool malformed = false;

    bool hasLayer(int layer) const { return layer >= 0 && layer < 64 && (seen >> layer) & 1u; }
    bool hasParameterSetsOf(int layer) const
    {
        return layer >= 0 && layer < 64 && (parameterSets >> layer) & 1u;
    }
    // Layers above the base one, counted.
    int extraLayers() const;
    void add(const HevcLayers &other);
};

// The NAL units of one packet: lengthSize 1..4 for length-prefixed units (mp4, Matroska; the
// size the hvcC record names), 0 for start codes (a raw .hevc stream).
HevcLayers hevcLayersOfPacket(const std::uint8_t *data, std::size_t size, int lengthSize);

// An hvcC record (a stream's extradata in mp4 and Matroska), with the arrays an lhvC box added
// after it: the layers of its parameter sets, and its NAL length size (empty: not an hvcC
// record, e.g. start-code extradata).
struct HevcConfig {
    HevcLayers layers;
    int lengthSize = 0;
};
std::optional<HevcConfig> hevcConfigOf(const std::uint8_t *data, std::size_t size);

// A list of unsigned numbers or names as libavcodec prints an array option ("0,1"; "left,right").
std::vector<int> numbersOfOptionText(std::string_view text);
