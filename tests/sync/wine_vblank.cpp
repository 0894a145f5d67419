// The vertical-blank monitor on Windows when the window's monitor has no display adapter behind
// it (wine's null display driver has none): the thread ends by itself, the rate reads 0, no
// packet is attempted, and the monitor can be started and stopped again.
#include "sync_link.h"
#include "sync_note.h"
#include "vblank_monitor.h"
#include "vblank_win.h"
#include "wine_check.h"

#include <windows.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

WineChecks checks;
std::mutex notesMutex;
std::vector<std::string> notes;

// A link that is always ready and counts what it is given.
class CountingLink : public SyncLink {
public:
    bool isReady() const override { return true; }
    bool writeSync(const std::uint8_t *, int, int) override
    {
        ++writes;
        return true;
    }
    std::atomic<int> writes{0};
};

std::string narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

bool endsWithin(const VblankMonitor &monitor, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (monitor.isRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return !monitor.isRunning();
}

bool noted(const char *text)
{
    std::lock_guard<std::mutex> lock(notesMutex);
    for (const std::string &note : notes)
        if (note.find(text) != std::string::npos)
            return true;
    return false;
}

} // namespace

void logSyncNote(const char *what, const char *detail)
{
    std::lock_guard<std::mutex> lock(notesMutex);
    notes.push_back(std::string(what) + " " + detail);
    std::printf("log: %s %s\n", what, detail);
}

int wmain()
{
    HWND window = CreateWindowExW(0, L"STATIC", L"video", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
                                  320, 180, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!checks.check(window != nullptr, "a window to show the video"))
        return checks.exitCode();

    std::uint64_t monitorHandle = 0;
    std::wstring deviceName;
    checks.check(findMonitorForWindow(window, &monitorHandle, &deviceName) && monitorHandle != 0 &&
                     !deviceName.empty(),
                 "the window's monitor is found: %s", narrow(deviceName).c_str());
    checks.check(!findMonitorForWindow(nullptr, nullptr, nullptr), "no window, no monitor");

    WinVblankSource direct(deviceName);
    checks.check(!direct.open(), "the monitor has no adapter whose blanks can be waited for");
    checks.check(direct.waitForBlank().status == VblankSource::WaitStatus::Failed,
                 "waiting on an unopened source fails at once");
    WinVblankSource missing(L"\\\\.\\DISPLAY_DOES_NOT_EXIST");
    checks.check(!missing.open(), "an unknown display does not open");

    CountingLink link;
    VblankMonitor monitor(&link);
    monitor.setSyncEnabled(true);
    for (int round = 1; round <= 2; ++round) {
        const bool started = monitor.start(std::make_unique<WinVblankSource>(deviceName));
        checks.check(started, "round %d: the monitor thread starts", round);
        checks.check(endsWithin(monitor, std::chrono::seconds(10)),
                     "round %d: the thread ends by itself", round);
        checks.check(monitor.refreshRate() == 0, "round %d: the rate reads 0", round);
        checks.check(monitor.blankCounter() == 0, "round %d: no blank was counted", round);
    }
    checks.check(link.writes == 0, "no packet was attempted");
    checks.check(noted("did not open"), "the log says the source did not open");
    monitor.stop();
    checks.check(!monitor.isRunning() && monitor.refreshRate() == 0,
                 "stopping afterwards is clean");

    DestroyWindow(window);
    std::uint64_t afterHandle = 0;
    checks.check(!findMonitorForWindow(window, &afterHandle, nullptr),
                 "a destroyed window has no monitor");
    return checks.exitCode();
}
