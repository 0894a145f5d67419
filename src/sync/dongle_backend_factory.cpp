#include "dongle_backend_factory.h"

#if defined(Q_OS_WIN)
#include "device_notice_win.h"
#include "dongle_backend_win.h"
#else
#include "libusb_dongle_backend.h"
#endif

std::unique_ptr<DongleBackend> createDongleBackend()
{
#if defined(Q_OS_WIN)
    return std::make_unique<WinDongleBackend>();
#else
    return std::make_unique<LibusbDongleBackend>();
#endif
}

bool readNativeDeviceNotice(const QByteArray &eventType, void *message, DeviceNotice *notice)
{
#if defined(Q_OS_WIN)
    if (eventType != "windows_generic_MSG")
        return false;
    return decodeDeviceChangeMessage(message, notice);
#else
    (void)eventType;
    (void)message;
    (void)notice;
    return false;
#endif
}
