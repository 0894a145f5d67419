#include "sync_packet.h"

int clampBaseAdvance(int value)
{
    if (value < kMinBaseAdvance)
        return kMinBaseAdvance;
    if (value > kMaxBaseAdvance)
        return kMaxBaseAdvance;
    return value;
}

void buildSyncPacket(SyncPacket &packet, std::uint32_t blankCounter, int baseAdvance)
{
    packet.fill(0);
    packet[0] = 0x39;
    packet[1] = 0x3A;
    // Little-endian on the wire whatever the host order is.
    packet[2] = static_cast<std::uint8_t>(blankCounter & 0xFFu);
    packet[3] = static_cast<std::uint8_t>((blankCounter >> 8) & 0xFFu);
    packet[4] = static_cast<std::uint8_t>((blankCounter >> 16) & 0xFFu);
    packet[5] = static_cast<std::uint8_t>((blankCounter >> 24) & 0xFFu);
    packet[10] = static_cast<std::uint8_t>(clampBaseAdvance(baseAdvance));
}

SyncPacket makeSyncPacket(std::uint32_t blankCounter, int baseAdvance)
{
    SyncPacket packet;
    buildSyncPacket(packet, blankCounter, baseAdvance);
    return packet;
}
