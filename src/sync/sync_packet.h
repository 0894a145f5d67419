#pragma once

#include <array>
#include <cstdint>

// The sync packet the dongle expects after every vertical blank. Kept free of Qt so that the
// monitor thread and every backend can use it.
constexpr int kSyncPacketSize = 14;
constexpr int kMinBaseAdvance = 0;
constexpr int kMaxBaseAdvance = 15;

using SyncPacket = std::array<std::uint8_t, kSyncPacketSize>;

int clampBaseAdvance(int value);

// Fills packet in place; the monitor thread calls this once per blank, so it must not allocate.
void buildSyncPacket(SyncPacket &packet, std::uint32_t blankCounter, int baseAdvance);

SyncPacket makeSyncPacket(std::uint32_t blankCounter, int baseAdvance);
