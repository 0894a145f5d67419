// Links the Windows sync backends into one small program and checks what runs without hardware:
// decoding of device-change messages, closed-link behaviour, and a display that does not exist.
#include "device_notice_win.h"
#include "dongle_backend_win.h"
#include "dongle_path.h"
#include "sync_packet.h"
#include "vblank_win.h"
#include "win_usb_common.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <dbt.h>
#include <vector>

static int failures = 0;

static void check(bool ok, const char *what)
{
    std::printf("%s: %s\n", ok ? "ok" : "FAIL", what);
    if (!ok)
        ++failures;
}

static std::vector<unsigned char> interfaceNotice(const GUID &cls, const wchar_t *name)
{
    const size_t chars = wcslen(name) + 1;
    const size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + chars * 2;
    std::vector<unsigned char> buffer(size);
    auto *iface = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W *>(buffer.data());
    iface->dbcc_size = static_cast<DWORD>(size);
    iface->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    iface->dbcc_classguid = cls;
    std::memcpy(iface->dbcc_name, name, chars * 2);
    return buffer;
}

int main()
{
    const wchar_t *donglePath =
        L"\\\\?\\usb#vid_2611&pid_1985#5&1a2b#{8bc312fc-e4ca-44b1-8f86-26f7153ef34b}";
    std::vector<unsigned char> arrival = interfaceNotice(kWinUsbInterfaceClass, donglePath);
    MSG msg{};
    msg.message = WM_DEVICECHANGE;
    msg.wParam = DBT_DEVICEARRIVAL;
    msg.lParam = reinterpret_cast<LPARAM>(arrival.data());
    DeviceNotice notice;
    check(decodeDeviceChangeMessage(&msg, &notice), "arrival decoded");
    check(notice.kind == DeviceNotice::Kind::Arrival, "arrival kind");
    check(notice.deviceClass == DeviceNotice::DeviceClass::WinUsb, "WinUSB class");
    check(isDonglePath(notice.path), "path names the dongle");

    msg.wParam = DBT_DEVICEREMOVECOMPLETE;
    check(decodeDeviceChangeMessage(&msg, &notice) && notice.kind == DeviceNotice::Kind::Removal,
          "removal decoded");
    msg.wParam = 0x0007; // DBT_DEVNODES_CHANGED
    check(!decodeDeviceChangeMessage(&msg, &notice), "other device-change events ignored");
    msg.wParam = DBT_DEVICEARRIVAL;
    msg.lParam = 0;
    check(!decodeDeviceChangeMessage(&msg, &notice), "arrival without data ignored");
    msg.message = WM_PAINT;
    check(!decodeDeviceChangeMessage(&msg, &notice), "other messages ignored");

    GUID other = {0x12345678, 0x1, 0x2, {1, 2, 3, 4, 5, 6, 7, 8}};
    std::vector<unsigned char> foreign = interfaceNotice(other, L"\\\\?\\usb#vid_046d&pid_c52b");
    msg.message = WM_DEVICECHANGE;
    msg.lParam = reinterpret_cast<LPARAM>(foreign.data());
    check(decodeDeviceChangeMessage(&msg, &notice) &&
              notice.deviceClass == DeviceNotice::DeviceClass::Other,
          "unknown class is Other");

    WinDongleBackend backend;
    const SyncPacket packet = makeSyncPacket(10, 7);
    check(!backend.isReady(), "closed link not ready");
    check(!backend.writeSync(packet.data(), kSyncPacketSize, 2), "write on a closed link fails");
    check(!backend.openWinUsb(""), "empty path does not open");
    check(!backend.openWinUsb("\\\\?\\usb#vid_2611&pid_1985#none"), "missing device does not open");
    check(!backend.openHid(""), "empty HID path does not open");

    WinVblankSource display(L"\\\\.\\DISPLAY_DOES_NOT_EXIST");
    check(!display.open(), "unknown display does not open");
    check(display.waitForBlank().status == VblankSource::WaitStatus::Failed,
          "wait on an unopened display fails");
    std::printf("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
