#pragma once

#include "vblank_source.h"

#include <cstdint>
#include <string>

// The monitor nearest to a window (by handle), with its display device name.
bool findMonitorForWindow(void *window, std::uint64_t *monitor, std::wstring *deviceName);

// Blanks of one display from the kernel display driver (D3DKMT), timed by the performance
// counter. The wait cannot be woken early, so a stop waits out at most one refresh.
class WinVblankSource : public VblankSource {
public:
    explicit WinVblankSource(std::wstring deviceName);
    ~WinVblankSource() override;

    const char *name() const override { return "D3DKMT vertical blank"; }
    bool open() override;
    Wait waitForBlank() override;
    void close() override;
    std::int64_t clockFrequency() const override { return m_frequency; }
    std::int64_t clockNow() const override;

private:
    std::wstring m_deviceName;
    std::int64_t m_frequency = 0;
    std::uint32_t m_adapter = 0;
    std::uint32_t m_sourceId = 0;
    bool m_open = false;
};
