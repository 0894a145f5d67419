#pragma once

#include "monitor_target.h"
#include "vblank_source.h"

#include <memory>
#include <optional>

class QWindow;

// The monitor nearest to the window, or nothing when the window has no native window (yet).
std::optional<MonitorTarget> locateMonitor(QWindow *window);

// The best vertical-blank source this platform offers for that monitor.
std::unique_ptr<VblankSource> createVblankSource(const MonitorTarget &target);
