#include "fallback_vblank_source.h"

#include "paced_vblank_source.h"
#include "sync_log.h"

FallbackVblankSource::FallbackVblankSource(std::vector<std::unique_ptr<VblankSource>> candidates)
    : m_candidates(std::move(candidates))
{}

const char *FallbackVblankSource::name() const
{
    return m_active ? m_active->name() : "none";
}

bool FallbackVblankSource::open()
{
    for (const auto &candidate : m_candidates) {
        if (candidate->open()) {
            m_active = candidate.get();
            if (auto *paced = dynamic_cast<PacedVblankSource *>(m_active)) {
                qCInfo(lcSync).nospace()
                    << "no vertical-blank events from the display; pacing sync with a timer at "
                    << 1e9 / static_cast<double>(paced->intervalNs()) << " Hz";
            } else {
                qCInfo(lcSync) << "vertical blanks from" << m_active->name();
            }
            return true;
        }
        qCDebug(lcSync) << "vertical-blank source" << candidate->name() << "unavailable";
    }
    return false;
}

VblankSource::Wait FallbackVblankSource::waitForBlank()
{
    if (!m_active)
        return {WaitStatus::Failed, 0};
    return m_active->waitForBlank();
}

void FallbackVblankSource::close()
{
    if (m_active)
        m_active->close();
    m_active = nullptr;
}

void FallbackVblankSource::interrupt()
{
    // The GUI thread may not know which candidate the thread picked: wake all of them.
    for (const auto &candidate : m_candidates)
        candidate->interrupt();
}

bool FallbackVblankSource::followsDisplay() const
{
    return m_active && m_active->followsDisplay();
}

std::int64_t FallbackVblankSource::clockFrequency() const
{
    return m_active ? m_active->clockFrequency() : VblankSource::clockFrequency();
}

std::int64_t FallbackVblankSource::clockNow() const
{
    return m_active ? m_active->clockNow() : VblankSource::clockNow();
}
