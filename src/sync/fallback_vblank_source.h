#pragma once

#include "vblank_source.h"

#include <memory>
#include <vector>

// Tries sources in order on the monitor thread and uses the first that opens, so that the
// choice between display events and the timer is made where the display is actually asked.
class FallbackVblankSource : public VblankSource {
public:
    explicit FallbackVblankSource(std::vector<std::unique_ptr<VblankSource>> candidates);

    const char *name() const override;
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    void interrupt() override;
    bool followsDisplay() const override;
    std::int64_t clockFrequency() const override;
    std::int64_t clockNow() const override;

private:
    std::vector<std::unique_ptr<VblankSource>> m_candidates;
    VblankSource *m_active = nullptr;
};
