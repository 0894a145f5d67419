#include "vblank_monitor.h"

#include "sync_note.h"
#include "sync_packet.h"

#include <limits>

namespace {

// Source clock ticks to nanoseconds without overflowing for counters of any plausible size.
std::int64_t ticksToNs(std::int64_t ticks, std::int64_t frequency)
{
    constexpr std::int64_t kNsPerSecond = 1000000000;
    if (frequency == kNsPerSecond)
        return ticks;
    return ticks / frequency * kNsPerSecond + ticks % frequency * kNsPerSecond / frequency;
}

} // namespace

VblankMonitor::VblankMonitor(SyncLink *link) : m_link(link) {}

VblankMonitor::~VblankMonitor()
{
    stop();
}

bool VblankMonitor::start(std::unique_ptr<VblankSource> source)
{
    if (!source)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_running.load())
        return false;
    // A thread that ended by itself (failed wait) is still joinable.
    if (m_thread.joinable())
        m_thread.join();
    m_source = std::move(source);
    m_refreshRate.store(0, std::memory_order_relaxed);
    m_blankCounter.store(0, std::memory_order_relaxed);
    BlankStamp none;
    none.run = ++m_runs;
    m_latestBlank.publish(none);
    m_running.store(true);
    VblankSource *active = m_source.get();
    m_thread = std::thread([this, active] { run(active); });
    return true;
}

void VblankMonitor::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_running.store(false);
        if (m_source)
            m_source->interrupt();
        if (m_thread.joinable())
            m_thread.join();
        m_source.reset();
        BlankStamp none;
        none.run = m_runs;
        m_latestBlank.publish(none);
    }
    m_refreshRate.store(0, std::memory_order_relaxed);
}

void VblankMonitor::run(VblankSource *source)
{
    BlankStamp stamp = m_latestBlank.read();
    if (!source->open()) {
        logSyncNote("vertical-blank source did not open:", source->name());
        m_refreshRate.store(0, std::memory_order_relaxed);
        m_running.store(false);
        return;
    }
    m_rateFromDisplay.store(source->followsDisplay(), std::memory_order_relaxed);
    m_sourceName.store(source->name(), std::memory_order_relaxed);
    const std::int64_t frequency = source->clockFrequency();
    if (frequency > 0) {
        SyncPacket packet{};
        std::int64_t t0 = source->clockNow();
        std::uint32_t n = 0;
        std::uint32_t m = 0;
        std::int64_t lastTime = 0;
        while (m_running.load()) {
            const VblankSource::Wait wait = source->waitForBlank();
            if (wait.status == VblankSource::WaitStatus::Failed) {
                logSyncNote("vertical-blank wait failed on", source->name());
                break;
            }
            if (wait.status == VblankSource::WaitStatus::Interrupted)
                continue;
            const std::int64_t now = source->clockNow();
            // The source's own time of the blank where it is believable: not ahead of now, not
            // older than a tenth of a second, after the previous blank. Anything else (another
            // machine's clock, a driver's nonsense) gives way to the time of waking.
            const bool reported = wait.time > 0 && wait.time <= now &&
                                  now - wait.time <= frequency / 10 && wait.time > lastTime;
            const std::int64_t t = reported ? wait.time : now;
            lastTime = t;
            n += wait.blanks; // wraps at 2^32 by unsigned arithmetic
            m_blankCounter.store(n, std::memory_order_relaxed);
            const std::int64_t timeNs = ticksToNs(t, frequency);
            if (stamp.valid && wait.blanks > 0 && timeNs > stamp.timeNs) {
                const std::int64_t interval = (timeNs - stamp.timeNs) / wait.blanks;
                // Smoothed over about eight blanks: one late wake-up barely moves it.
                stamp.periodNs = stamp.periodNs == 0
                                     ? interval
                                     : stamp.periodNs + (interval - stamp.periodNs) / 8;
            }
            stamp.valid = true;
            stamp.counter = n;
            stamp.timeNs = timeNs;
            stamp.hasMsc = wait.hasMsc;
            stamp.msc = wait.msc;
            m_latestBlank.publish(stamp);
            if (m_syncEnabled.load(std::memory_order_relaxed) && m_link && m_link->isReady()) {
                buildSyncPacket(packet, n, m_baseAdvance.load(std::memory_order_relaxed));
                // A packet not written in time is lost; the next blank sends the next one.
                (void)m_link->writeSync(packet.data(), kSyncPacketSize, kWriteTimeoutMs);
            }
            if (m_blankListener)
                m_blankListener();
            const std::int64_t d = t - t0;
            if (d >= frequency) {
                const std::int64_t k = static_cast<std::uint32_t>(n - m);
                // k * frequency only overflows after a source reported billions of blanks at
                // once; such a jump is no rate worth showing.
                const bool fits = k <= std::numeric_limits<std::int64_t>::max() / frequency;
                m_refreshRate.store(fits ? static_cast<int>((k * frequency + d / 2) / d) : 0,
                                    std::memory_order_relaxed);
                m = n;
                t0 = t;
            }
        }
    }
    source->close();
    stamp.valid = false;
    m_latestBlank.publish(stamp);
    m_refreshRate.store(0, std::memory_order_relaxed);
    m_rateFromDisplay.store(false, std::memory_order_relaxed);
    m_sourceName.store("", std::memory_order_relaxed);
    m_running.store(false);
}
