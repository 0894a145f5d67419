#pragma once

#include <cstdint>

// The part of the dongle transport the monitor thread uses. Both calls may come from any thread:
// isReady() is one atomic read without the transport lock (cheap enough for every blank), and
// writeSync() takes the transport lock and checks readiness again under it.
class SyncLink {
public:
    virtual ~SyncLink() = default;

    virtual bool isReady() const = 0;
    // True exactly when all length bytes were written within timeoutMs.
    virtual bool writeSync(const std::uint8_t *bytes, int length, int timeoutMs) = 0;
};
