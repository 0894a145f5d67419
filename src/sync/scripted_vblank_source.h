#pragma once

#include "vblank_source.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

// What a scripted source does, shared between the test that drives it and the sources made from
// it (the monitor owns and destroys its source; the script outlives them).
//
// Stepped (realInterval 0): each wait blocks until release() hands it a blank. Paced: each wait
// returns one blank after realInterval of real time. Either way the fake clock advances by
// fakeInterval per blank, so rate measurements do not depend on the machine's speed.
class ScriptedVblankScript {
public:
    struct Options {
        std::int64_t fakeIntervalNs = 16666667;
        std::chrono::microseconds realInterval{0};
        bool failOpen = false;
    };

    explicit ScriptedVblankScript(Options options) : m_options(options) {}

    void release(std::uint32_t blanks = 1);
    // The next wait reports a failed blank wait, as a lost device would.
    void failNextWait();
    // From now on each blank comes with the source's own time for it, agoNs before the fake
    // clock's time at the wake-up (negative: ahead of the clock, as a foreign clock may be).
    void reportBlankTimes(std::int64_t agoNs) { m_reportedAgoNs.store(agoNs); }
    std::int64_t fakeNow() const { return m_fakeNow.load(); }

    int opens() const { return m_opens.load(); }
    int closes() const { return m_closes.load(); }
    std::int64_t blanksDelivered() const { return m_delivered.load(); }
    bool waitUntilWaiting(std::chrono::milliseconds timeout);

private:
    friend class ScriptedVblankSource;

    Options m_options;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::uint32_t> m_pending;
    bool m_failNext = false;
    bool m_interrupted = false;
    bool m_waiting = false;
    std::atomic<std::int64_t> m_fakeNow{1000000000};
    static constexpr std::int64_t kNoReport = INT64_MIN;
    std::atomic<std::int64_t> m_reportedAgoNs{kNoReport};
    std::atomic<int> m_opens{0};
    std::atomic<int> m_closes{0};
    std::atomic<std::int64_t> m_delivered{0};
};

class ScriptedVblankSource : public VblankSource {
public:
    explicit ScriptedVblankSource(std::shared_ptr<ScriptedVblankScript> script);

    const char *name() const override { return "scripted"; }
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    void interrupt() override;
    std::int64_t clockNow() const override;

private:
    std::shared_ptr<ScriptedVblankScript> m_script;
};
