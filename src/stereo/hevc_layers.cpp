#include "hevc_layers.h"

#include <cctype>

namespace {

// HEVC NAL unit types of the parameter sets.
constexpr int kVps = 32;
constexpr int kSps = 33;
constexpr int kPps = 34;

// Adds one NAL unit (its two header bytes at least); false when it is not one.
bool addUnit(HevcLayers &layers, const std::uint8_t *unit, std::size_t size)
{
    // forbidden_zero_bit (1) | nal_unit_type (6) | nuh_layer_id (6) | temporal_id_plus1 (3)
    if (size < 2 || (unit[0] & 0x80) != 0 || (unit[1] & 0x07) == 0)
        return false;
    const int type = (unit[0] >> 1) & 0x3f;
    const int layer = ((unit[0] & 0x01) << 5) | (unit[1] >> 3);
    layers.seen |= std::uint64_t(1) << layer;
    if (type == kVps || type == kSps || type == kPps)
        layers.parameterSets |= std::uint64_t(1) << layer;
    return true;
}

HevcLayers lengthPrefixed(const std::uint8_t *data, std::size_t size, int lengthSize)
{
    HevcLayers layers;
    std::size_t at = 0;
    while (at < size) {
        if (size - at < std::size_t(lengthSize)) {
            layers.malformed = true;
            break;
        }
        std::size_t length = 0;
        for (int i = 0; i < lengthSize; ++i)
            length = (length << 8) | data[at + i];
        at += lengthSize;
        if (length > size - at || !addUnit(layers, data + at, length)) {
            layers.malformed = true;
            break;
        }
        at += length;
    }
    return layers;
}

HevcLayers startCoded(const std::uint8_t *data, std::size_t size)
{
    HevcLayers layers;
    // Positions just past each 00 00 01.
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i + 2 < size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            starts.push_back(i + 3);
            i += 2;
        }
    if (starts.empty()) {
        layers.malformed = size > 0;
        return layers;
    }
    for (std::size_t k = 0; k < starts.size(); ++k) {
        std::size_t end = k + 1 < starts.size() ? starts[k + 1] - 3 : size;
        // A four-byte start code leaves its leading zero at the end of the unit before.
        while (end > starts[k] && data[end - 1] == 0)
            --end;
        if (!addUnit(layers, data + starts[k], end - starts[k]))
            layers.malformed = true;
    }
    return layers;
}

} // namespace

int HevcLayers::extraLayers() const
{
    int count = 0;
    for (int layer = 1; layer < 64; ++layer)
        count += hasLayer(layer) ? 1 : 0;
    return count;
}

void HevcLayers::add(const HevcLayers &other)
{
    seen |= other.seen;
    parameterSets |= other.parameterSets;
    malformed = malformed || other.malformed;
}

HevcLayers hevcLayersOfPacket(const std::uint8_t *data, std::size_t size, int lengthSize)
{
    if (!data || size == 0)
        return HevcLayers{};
    if (lengthSize < 0 || lengthSize > 4) {
        HevcLayers layers;
        layers.malformed = true;
        return layers;
    }
    return lengthSize == 0 ? startCoded(data, size) : lengthPrefixed(data, size, lengthSize);
}

std::optional<HevcConfig> hevcConfigOf(const std::uint8_t *data, std::size_t size)
{
    // configurationVersion 1, 21 more bytes of profile and format, lengthSizeMinusOne in the
    // low bits of byte 21, numOfArrays in byte 22.
    if (!data || size < 23 || data[0] != 1)
        return std::nullopt;
    HevcConfig config;
    config.lengthSize = (data[21] & 0x03) + 1;
    const int arrays = data[22];
    std::size_t at = 23;
    for (int a = 0; a < arrays; ++a) {
        if (size - at < 3) {
            config.layers.malformed = true;
            return config;
        }
        const int units = (data[at + 1] << 8) | data[at + 2];
        at += 3;
        for (int u = 0; u < units; ++u) {
            if (size - at < 2) {
                config.layers.malformed = true;
                return config;
            }
            const std::size_t length = (std::size_t(data[at]) << 8) | data[at + 1];
            at += 2;
            if (length > size - at || !addUnit(config.layers, data + at, length)) {
                config.layers.malformed = true;
                return config;
            }
            at += length;
        }
    }
    return config;
}

std::vector<int> numbersOfOptionText(std::string_view text)
{
    std::vector<int> numbers;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find(',', i);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view item = text.substr(i, end - i);
        if (item == "left") {
            numbers.push_back(1);
        } else if (item == "right") {
            numbers.push_back(2);
        } else if (item == "unspecified") {
            numbers.push_back(3);
        } else if (!item.empty() && item.size() < 10) {
            int value = 0;
            bool digits = true;
            for (char c : item) {
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
                value = value * 10 + (c - '0');
            }
            if (!digits)
                return {};
            numbers.push_back(value);
        } else {
            return {};
        }
        i = end + 1;
    }
    return numbers;
}
