#pragma once

#include "device_notice.h"
#include "sync_link.h"

#include <cstdint>
#include <functional>
#include <string>

// The platform side of the dongle transport: finding, opening and writing to the packet link,
// proving presence through the HID link, and plug notices.
//
// openWinUsb, closeWinUsb and writeSync (and the WinUSB link state) are guarded by one transport
// mutex inside the backend and may run on any thread; isReady() is read without it. The HID link
// and the notice registration belong to the GUI thread.
class DongleBackend : public SyncLink {
public:
    // Called on whatever thread the platform reports on; the receiver hands it to the GUI thread.
    using NoticeHandler = std::function<void(const DeviceNotice &)>;

    // The first present device with a WinUSB-class (vendor-specific) interface, or empty.
    virtual std::string findWinUsbPath() = 0;
    // The first present HID interface that is the dongle, or empty.
    virtual std::string findHidPath() = 0;

    virtual bool openWinUsb(const std::string &path) = 0;
    virtual void closeWinUsb() = 0;

    virtual bool openHid(const std::string &path) = 0;
    virtual void closeHid() = 0;

    // nativeWindow is the window that receives notices on platforms that deliver them as window
    // messages; there the handler stays unused and the window's native events carry them.
    virtual bool registerNotifications(std::uintptr_t nativeWindow, NoticeHandler handler) = 0;
    virtual void unregisterNotifications() = 0;
};
