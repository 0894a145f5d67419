#pragma once

#include "blank_stamp.h"
#include "sync_link.h"
#include "vblank_source.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// The vertical-blank monitor: one thread that waits for every blank of one monitor, counts them,
// sends the sync packet after each one while sync is enabled and the link is ready, and measures
// the refresh rate once a second.
//
// start() and stop() run on the GUI thread under one mutex, so they never overlap. The thread
// never takes that mutex and never calls back into the GUI thread, so stop() may join it while
// holding the mutex. The settings the thread reads (sync enabled, base advance) and the rate it
// writes are single-word atomics.
class VblankMonitor {
public:
    static constexpr int kWriteTimeoutMs = 2;

    explicit VblankMonitor(SyncLink *link);
    ~VblankMonitor();

    VblankMonitor(const VblankMonitor &) = delete;
    VblankMonitor &operator=(const VblankMonitor &) = delete;

    // Starts a thread on source unless one is running (then the running one keeps its monitor
    // and source is dropped). Returns whether a new thread was started.
    bool start(std::unique_ptr<VblankSource> source);
    void stop();
    bool isRunning() const { return m_running.load(); }

    void setSyncEnabled(bool enabled) { m_syncEnabled.store(enabled, std::memory_order_relaxed); }
    bool syncEnabled() const { return m_syncEnabled.load(std::memory_order_relaxed); }
    // Stored as given; the packet clamps it when it is sent.
    void storeBaseAdvance(int value) { m_baseAdvance.store(value, std::memory_order_relaxed); }
    int baseAdvance() const { return m_baseAdvance.load(std::memory_order_relaxed); }
    int refreshRate() const { return m_refreshRate.load(std::memory_order_relaxed); }
    // Whether the running source follows the display's own blanks, so that refreshRate() is a
    // measurement of the display and not of a stand-in timer.
    bool rateFromDisplay() const { return m_rateFromDisplay.load(std::memory_order_relaxed); }

    // Called on the monitor thread after every blank; it must return at once (post, not wait).
    // Set it while no thread runs: a thread reads it from its start on.
    void setBlankListener(std::function<void()> listener) { m_blankListener = std::move(listener); }

    // The name of the source the running thread waits on ("X11 Present", "DRM vblank", a timer);
    // empty while none runs. Static strings, so any thread may read it.
    const char *sourceName() const { return m_sourceName.load(std::memory_order_relaxed); }

    // Blanks counted by the current (or last) thread, for diagnostics and tests.
    std::uint32_t blankCounter() const { return m_blankCounter.load(std::memory_order_relaxed); }

    // The latest blank of the running thread, for any thread; not valid while no thread runs or
    // before its first blank. The presenting pass picks the eye of frame-sequential stereo from
    // it, so that the eye shown at a refresh depends on that refresh's number alone.
    BlankStamp latestBlank() const { return m_latestBlank.read(); }

private:
    void run(VblankSource *source);

    SyncLink *m_link;
    std::mutex m_mutex;
    std::thread m_thread;
    std::unique_ptr<VblankSource> m_source;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_syncEnabled{false};
    std::atomic<int> m_baseAdvance{500};
    std::atomic<int> m_refreshRate{0};
    std::atomic<std::uint32_t> m_blankCounter{0};
    std::atomic<bool> m_rateFromDisplay{false};
    std::atomic<const char *> m_sourceName{""};
    std::function<void()> m_blankListener;
    // Written by start() and stop() (no thread running then) and by the thread itself.
    LatestBlank m_latestBlank;
    std::uint32_t m_runs = 0;
};
