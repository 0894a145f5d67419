#pragma once

#include "vblank_source.h"

// Blanks from a timer at the screen's nominal rate, for sessions where the display gives no
// vertical-blank events. The timer runs on absolute deadlines and reports the expirations a late
// wake-up slept through, so the counter keeps the pace of the display.
class PacedVblankSource : public VblankSource {
public:
    explicit PacedVblankSource(double refreshHz);
    ~PacedVblankSource() override;

    const char *name() const override { return "paced timer"; }
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    void interrupt() override;
    bool followsDisplay() const override { return false; }

    std::int64_t intervalNs() const { return m_intervalNs; }
    // The deadline of the latest blank reported, on the clockNow() scale.
    std::int64_t lastDeadlineNs() const { return m_lastDeadlineNs; }

private:
    std::int64_t m_intervalNs;
    int m_timerFd = -1;
    int m_wakeFd = -1;
    std::int64_t m_firstDeadlineNs = 0;
    std::int64_t m_expirations = 0;
    std::int64_t m_lastDeadlineNs = 0;
};
