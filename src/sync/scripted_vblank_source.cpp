/*
 * Plays blanks from a script shared with the controlling thread. The script's mutex guards the
 * queue and the flags, one condition variable signals changes in both directions, and the clock
 * and counters are atomics readable without the lock. A wait ends in a blank, a failure or an
 * interrupt, and only a blank advances the fake clock.
 */
#include "scripted_vblank_source.h"

void ScriptedVblankScript::release(std::uint32_t blanks)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(blanks);
    }
    m_changed.notify_all();
}

void ScriptedVblankScript::failNextWait()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_failNext = true;
    }
    m_changed.notify_all();
}

bool ScriptedVblankScript::waitUntilWaiting(std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // m_waiting stays true after release() until the source thread wakes, so the empty queue is
    // needed too: it shows that the released blanks have been taken.
    return m_changed.wait_for(lock, timeout, [this] { return m_waiting && m_pending.empty(); });
}

ScriptedVblankSource::ScriptedVblankSource(std::shared_ptr<ScriptedVblankScript> script)
    : m_script(std::move(script))
{}

bool ScriptedVblankSource::open()
{
    m_script->m_opens.fetch_add(1);
    std::lock_guard<std::mutex> lock(m_script->m_mutex);
    // Drops an interrupt left over from before this open, which would otherwise end the first
    // wait.
    m_script->m_interrupted = false;
    return !m_script->m_options.failOpen;
}

VblankSource::Wait ScriptedVblankSource::waitForBlank()
{
    ScriptedVblankScript &s = *m_script;
    std::unique_lock<std::mutex> lock(s.m_mutex);
    s.m_waiting = true;
    s.m_changed.notify_all();
    std::uint32_t blanks = 0;
    bool failed = false;
    if (s.m_options.realInterval.count() > 0) {
        const auto deadline = std::chrono::steady_clock::now() + s.m_options.realInterval;
        // Released blanks play no part in this mode; reaching the deadline is the normal outcome.
        s.m_changed.wait_until(lock, deadline, [&s] { return s.m_interrupted || s.m_failNext; });
        blanks = 1;
    } else {
        s.m_changed.wait(lock,
                         [&s] { return s.m_interrupted || s.m_failNext || !s.m_pending.empty(); });
        if (!s.m_pending.empty() && !s.m_interrupted && !s.m_failNext) {
            blanks = s.m_pending.front();
            s.m_pending.pop_front();
        }
    }
    s.m_waiting = false;
    // A failure takes precedence over an interrupt, which stays set and ends the following wait.
    if (s.m_failNext) {
        s.m_failNext = false;
        failed = true;
    }
    if (failed)
        return {WaitStatus::Failed, 0};
    if (s.m_interrupted) {
        s.m_interrupted = false;
        return {WaitStatus::Interrupted, 0};
    }
    // fetch_add() returns the old value, so the step is added again to get the new time: from
    // 1000000000, two blanks of 16666667 give 1033333334.
    const std::int64_t now =
        s.m_fakeNow.fetch_add(static_cast<std::int64_t>(blanks) * s.m_options.fakeIntervalNs) +
        static_cast<std::int64_t>(blanks) * s.m_options.fakeIntervalNs;
    s.m_delivered.fetch_add(blanks);
    Wait wait{WaitStatus::Blank, blanks};
    const std::int64_t ago = s.m_reportedAgoNs.load();
    if (ago != ScriptedVblankScript::kNoReport)
        wait.time = now - ago;
    return wait;
}

void ScriptedVblankSource::close()
{
    m_script->m_closes.fetch_add(1);
}

void ScriptedVblankSource::interrupt()
{
    {
        std::lock_guard<std::mutex> lock(m_script->m_mutex);
        m_script->m_interrupted = true;
    }
    m_script->m_changed.notify_all();
}

std::int64_t ScriptedVblankSource::clockNow() const
{
    return m_script->m_fakeNow.load();
}
