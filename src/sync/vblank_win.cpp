#include "vblank_win.h"

#include <windows.h>

// mingw-w64 ships no d3dkmthk.h: the three calls and their records, as the WDK declares them.
namespace {
using KmtHandle = UINT;
using VidPnSourceId = UINT;

struct KmtOpenAdapterFromHdc {
    HDC hDc;
    KmtHandle hAdapter;
    LUID AdapterLuid;
    VidPnSourceId VidPnSourceId;
};

struct KmtCloseAdapter {
    KmtHandle hAdapter;
};

struct KmtWaitForVerticalBlankEvent {
    KmtHandle hAdapter;
    KmtHandle hDevice;
    VidPnSourceId VidPnSourceId;
};

using OpenAdapterFromHdcFn = LONG(APIENTRY *)(KmtOpenAdapterFromHdc *);
using CloseAdapterFn = LONG(APIENTRY *)(const KmtCloseAdapter *);
using WaitForVerticalBlankEventFn = LONG(APIENTRY *)(const KmtWaitForVerticalBlankEvent *);

struct KmtCalls {
    OpenAdapterFromHdcFn openAdapterFromHdc = nullptr;
    CloseAdapterFn closeAdapter = nullptr;
    WaitForVerticalBlankEventFn waitForVerticalBlankEvent = nullptr;
};

// Looked up at run time so that a system without them fails the open instead of the start-up.
const KmtCalls &kmt()
{
    static const KmtCalls calls = [] {
        KmtCalls c;
        HMODULE gdi = GetModuleHandleW(L"gdi32.dll");
        if (!gdi)
            gdi = LoadLibraryW(L"gdi32.dll");
        if (gdi) {
            c.openAdapterFromHdc = reinterpret_cast<OpenAdapterFromHdcFn>(
                reinterpret_cast<void *>(GetProcAddress(gdi, "D3DKMTOpenAdapterFromHdc")));
            c.closeAdapter = reinterpret_cast<CloseAdapterFn>(
                reinterpret_cast<void *>(GetProcAddress(gdi, "D3DKMTCloseAdapter")));
            c.waitForVerticalBlankEvent = reinterpret_cast<WaitForVerticalBlankEventFn>(
                reinterpret_cast<void *>(GetProcAddress(gdi, "D3DKMTWaitForVerticalBlankEvent")));
        }
        return c;
    }();
    return calls;
}
} // namespace

bool findMonitorForWindow(void *window, std::uint64_t *monitor, std::wstring *deviceName)
{
    HWND hwnd = static_cast<HWND>(window);
    if (!hwnd || !IsWindow(hwnd))
        return false;
    HMONITOR handle = MonitorFromWindow(hwnd, MONITOR_DEFAULTTONEAREST);
    if (!handle)
        return false;
    MONITORINFOEXW info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(handle, &info))
        return false;
    if (monitor)
        *monitor = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
    if (deviceName)
        *deviceName = info.szDevice;
    return true;
}

WinVblankSource::WinVblankSource(std::wstring deviceName) : m_deviceName(std::move(deviceName)) {}

WinVblankSource::~WinVblankSource()
{
    close();
}

bool WinVblankSource::open()
{
    LARGE_INTEGER frequency{};
    if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0)
        return false;
    m_frequency = frequency.QuadPart;
    const KmtCalls &calls = kmt();
    if (!calls.openAdapterFromHdc || !calls.closeAdapter || m_deviceName.empty())
        return false;
    HDC dc = CreateDCW(nullptr, m_deviceName.c_str(), nullptr, nullptr);
    if (!dc)
        return false;
    KmtOpenAdapterFromHdc request{};
    request.hDc = dc;
    const LONG status = calls.openAdapterFromHdc(&request);
    DeleteDC(dc);
    if (status < 0)
        return false;
    m_adapter = request.hAdapter;
    m_sourceId = request.VidPnSourceId;
    m_open = true;
    // A system whose display driver lacks the wait call has no blanks to give.
    if (!calls.waitForVerticalBlankEvent) {
        close();
        return false;
    }
    return true;
}

VblankSource::Wait WinVblankSource::waitForBlank()
{
    if (!m_open)
        return {WaitStatus::Failed, 0};
    KmtWaitForVerticalBlankEvent wait{};
    wait.hAdapter = m_adapter;
    wait.hDevice = 0;
    wait.VidPnSourceId = m_sourceId;
    if (kmt().waitForVerticalBlankEvent(&wait) < 0)
        return {WaitStatus::Failed, 0};
    return {WaitStatus::Blank, 1};
}

void WinVblankSource::close()
{
    if (m_open) {
        KmtCloseAdapter request{};
        request.hAdapter = m_adapter;
        kmt().closeAdapter(&request);
        m_open = false;
    }
}

std::int64_t WinVblankSource::clockNow() const
{
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}
