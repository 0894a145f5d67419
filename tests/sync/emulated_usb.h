#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

typedef struct _UMockdevTestbed UMockdevTestbed;
typedef struct _UMockdevIoctlBase UMockdevIoctlBase;
typedef struct _UMockdevIoctlData UMockdevIoctlData;
typedef struct _UMockdevIoctlClient UMockdevIoctlClient;

// USB devices emulated by umockdev for libusb: each sits alone on bus N as /dev/bus/usb/N/001,
// with a vendor-specific interface 0 whose bulk OUT endpoint 0x02 (and, normally, bulk IN 0x81)
// answer through an ioctl handler. Bulk OUT transfers are logged and complete at once, unless the
// device is stalled: then they stay pending until libusb gives up and discards them.
//
// Create it before the first libusb_init of the process and run under umockdev-wrapper.
class EmulatedUsb {
public:
    EmulatedUsb();
    ~EmulatedUsb();

    bool add(int bus, unsigned vendor, unsigned product, bool withBulkIn = true);
    void unplug(int bus);
    // Takes the device out of the testbed altogether.
    void remove(int bus);
    void replug(int bus);

    void setStalled(bool stalled);
    std::vector<std::vector<std::uint8_t>> outTransfers() const;
    int outCount() const;
    bool waitForOut(int count, std::chrono::milliseconds timeout) const;
    int discarded() const;
    // How often libusb opened the device on bus N (its first request on every open), claimed
    // one of its interfaces, or asked to detach a kernel driver from it.
    int opensOf(int bus) const;
    int claimsOf(int bus) const;
    int driverDetachesOf(int bus) const;

private:
    static int onIoctl(UMockdevIoctlBase *handler, UMockdevIoctlClient *client, void *self);
    bool handle(UMockdevIoctlClient *client);

    UMockdevTestbed *m_testbed = nullptr;
    UMockdevIoctlBase *m_handler = nullptr;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stalled = false;
    std::deque<UMockdevIoctlData *> m_pending;   // submitted, not yet finished
    std::deque<UMockdevIoctlData *> m_finished;  // ready to reap
    std::deque<UMockdevIoctlData *> m_discarded; // cancelled, to reap with -ENOENT
    std::vector<std::vector<std::uint8_t>> m_out;
    int m_discardCount = 0;
    std::vector<std::pair<std::string, unsigned long>> m_requests; // device node, request
    int requestsOf(int bus, std::initializer_list<unsigned long> requests) const;
};
