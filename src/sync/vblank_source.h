#pragma once

#include <chrono>
#include <cstdint>

// One way of waiting for the vertical blanks of one monitor. Created on the GUI thread, then
// opened, waited on and closed by the monitor thread only; interrupt() is the one call that may
// come from another thread (the GUI thread stopping the monitor).
class VblankSource {
public:
    enum class WaitStatus { Blank, Interrupted, Failed };

    struct Wait {
        WaitStatus status = WaitStatus::Failed;
        // Blanks that passed since the previous wait returned, at least 1 for a blank: sources
        // with a hardware counter report the blanks the thread slept through, so the sync
        // counter stays in step with the display.
        std::uint32_t blanks = 0;
        // The display's own counter for this blank, for sources that have one.
        bool hasMsc = false;
        std::uint64_t msc = 0;
        // When the blank happened, in clockNow()'s ticks, for sources whose report says so
        // (0: not said, the time the wait returned stands for it). A thread woken late by a
        // busy machine still stamps the blank at its true time.
        std::int64_t time = 0;
    };

    virtual ~VblankSource() = default;

    virtual const char *name() const = 0;
    virtual bool open() = 0;
    virtual Wait waitForBlank() = 0;
    virtual void close() {}
    // Wakes a wait in progress so that stopping never has to sit out a slow or dead source.
    virtual void interrupt() {}
    // False for a source that only keeps time at the screen's nominal rate: its rate is no
    // measurement of the display.
    virtual bool followsDisplay() const { return true; }

    // The clock the rate is measured with: ticks per second and the current tick.
    virtual std::int64_t clockFrequency() const { return 1000000000; }
    virtual std::int64_t clockNow() const
    {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
};
