#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// What the platform says about one present: the display refresh it reached the screen at, in
// the display's own numbering (the X server's MSC, a DXGI refresh count), and when.
struct PresentReport {
    std::uint64_t msc = 0;
    // Steady clock (CLOCK_MONOTONIC, QueryPerformanceCounter); 0 is no time a working driver
    // reports.
    std::int64_t ustNs = 0;
    // Replaced by a newer present before it was ever shown.
    bool skipped = false;
};

// The platform's own account of when the video window's presents reached the screen: on X11
// the Present extension's complete events for the window, on Windows the compositor's present
// statistics. Created, started and read on the GUI thread; take() never blocks.
class PresentFeedbackSource {
public:
    virtual ~PresentFeedbackSource() = default;
    // Shown in the statistics as the source of the present times.
    virtual const char *name() const = 0;
    // Starts listening for the presents of this native window; false when the platform has no
    // such reports for it.
    virtual bool start(std::uintptr_t nativeWindow) = 0;
    // Reports that arrived since the last call, oldest first, appended to out.
    virtual void take(std::vector<PresentReport> &out) = 0;
};

// The platform's source (nullptr where there is none).
std::unique_ptr<PresentFeedbackSource> createPresentFeedbackSource();
