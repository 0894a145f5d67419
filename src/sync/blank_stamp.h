#pragma once

#include <atomic>
#include <cstdint>

// The latest vertical blank the monitor thread observed: its number (the counter of the sync
// packet), when it happened and how far apart blanks currently are. Times are nanoseconds on the
// steady clock (CLOCK_MONOTONIC), the clock the presenting pass reads too.
struct BlankStamp {
    bool valid = false;
    // Bumped on every monitor start: counters of different runs are unrelated.
    std::uint32_t run = 0;
    std::uint32_t counter = 0;
    std::int64_t timeNs = 0;
    // Smoothed time between blanks; 0 until two blanks were seen.
    std::int64_t periodNs = 0;
    // The display's own number for this blank (the X server's MSC), when the source has one:
    // reports of when a present reached the screen come in that numbering.
    bool hasMsc = false;
    std::uint64_t msc = 0;
};

// Hands one BlankStamp from the monitor thread (the only writer) to readers on other threads
// without a lock: a sequence number that is odd while a write is in progress tells a reader to
// try again, so a reader never sees a counter from one blank with the time of another.
class LatestBlank {
public:
    void publish(const BlankStamp &stamp)
    {
        const std::uint32_t seq = m_sequence.load(std::memory_order_relaxed);
        m_sequence.store(seq + 1, std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_release);
        m_valid.store(stamp.valid, std::memory_order_relaxed);
        m_run.store(stamp.run, std::memory_order_relaxed);
        m_counter.store(stamp.counter, std::memory_order_relaxed);
        m_timeNs.store(stamp.timeNs, std::memory_order_relaxed);
        m_periodNs.store(stamp.periodNs, std::memory_order_relaxed);
        m_hasMsc.store(stamp.hasMsc, std::memory_order_relaxed);
        m_msc.store(stamp.msc, std::memory_order_relaxed);
        m_sequence.store(seq + 2, std::memory_order_release);
    }

    BlankStamp read() const
    {
        BlankStamp stamp;
        for (;;) {
            const std::uint32_t before = m_sequence.load(std::memory_order_acquire);
            if (before & 1u)
                continue;
            stamp.valid = m_valid.load(std::memory_order_relaxed);
            stamp.run = m_run.load(std::memory_order_relaxed);
            stamp.counter = m_counter.load(std::memory_order_relaxed);
            stamp.timeNs = m_timeNs.load(std::memory_order_relaxed);
            stamp.periodNs = m_periodNs.load(std::memory_order_relaxed);
            stamp.hasMsc = m_hasMsc.load(std::memory_order_relaxed);
            stamp.msc = m_msc.load(std::memory_order_relaxed);
            std::atomic_thread_fence(std::memory_order_acquire);
            if (m_sequence.load(std::memory_order_relaxed) == before)
                return stamp;
        }
    }

private:
    std::atomic<std::uint32_t> m_sequence{0};
    std::atomic<bool> m_valid{false};
    std::atomic<std::uint32_t> m_run{0};
    std::atomic<std::uint32_t> m_counter{0};
    std::atomic<std::int64_t> m_timeNs{0};
    std::atomic<std::int64_t> m_periodNs{0};
    std::atomic<bool> m_hasMsc{false};
    std::atomic<std::uint64_t> m_msc{0};
};
