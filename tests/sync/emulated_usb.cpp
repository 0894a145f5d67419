#include "emulated_usb.h"

#include <umockdev.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <linux/ioctl.h>
#include <linux/usbdevice_fs.h>

namespace {
std::string hex16le(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x", value & 0xFF, (value >> 8) & 0xFF);
    return text;
}

std::string descriptors(unsigned vendor, unsigned product, bool withBulkIn)
{
    const int endpoints = withBulkIn ? 2 : 1;
    const int total = 9 + 9 + 7 * endpoints;
    std::string d = "12010002000000 40" + hex16le(vendor) + hex16le(product) + "0001010203 01";
    char config[32];
    std::snprintf(config, sizeof config, "0902%02x000101008032", total);
    d += config;
    char iface[32];
    std::snprintf(iface, sizeof iface, "09040000%02xff000000", endpoints);
    d += iface;
    d += "07050202400000";
    if (withBulkIn)
        d += "07058102400000";
    d.erase(std::remove(d.begin(), d.end(), ' '), d.end());
    return d;
}
} // namespace

EmulatedUsb::EmulatedUsb()
{
    m_testbed = umockdev_testbed_new();
    m_handler = umockdev_ioctl_base_new();
    g_signal_connect(m_handler, "handle-ioctl", G_CALLBACK(onIoctl), this);
}

EmulatedUsb::~EmulatedUsb()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto *list : {&m_pending, &m_finished, &m_discarded}) {
            for (UMockdevIoctlData *data : *list)
                umockdev_ioctl_data_unref(data);
            list->clear();
        }
    }
    g_clear_object(&m_handler);
    g_clear_object(&m_testbed);
}

bool EmulatedUsb::add(int bus, unsigned vendor, unsigned product, bool withBulkIn)
{
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/001", bus);
    if (!umockdev_testbed_attach_ioctl(m_testbed, node, m_handler, nullptr))
        return false;
    char text[1024];
    std::snprintf(text, sizeof text,
                  "P: /devices/usb%d\n"
                  "N: bus/usb/%03d/001\n"
                  "E: SUBSYSTEM=usb\n"
                  "E: DEVTYPE=usb_device\n"
                  "E: DRIVER=usb\n"
                  "E: BUSNUM=%03d\n"
                  "E: DEVNUM=001\n"
                  "E: DEVNAME=/dev/bus/usb/%03d/001\n"
                  "A: busnum=%d\\n\n"
                  "A: devnum=1\\n\n"
                  "A: bConfigurationValue=1\\n\n"
                  "A: speed=480\\n\n"
                  "H: descriptors=%s\n",
                  bus, bus, bus, bus, bus, descriptors(vendor, product, withBulkIn).c_str());
    return umockdev_testbed_add_from_string(m_testbed, text, nullptr);
}

void EmulatedUsb::unplug(int bus)
{
    umockdev_testbed_uevent(m_testbed, ("/sys/devices/usb" + std::to_string(bus)).c_str(),
                            "remove");
}

void EmulatedUsb::remove(int bus)
{
    umockdev_testbed_remove_device(m_testbed, ("/sys/devices/usb" + std::to_string(bus)).c_str());
}

void EmulatedUsb::replug(int bus)
{
    umockdev_testbed_uevent(m_testbed, ("/sys/devices/usb" + std::to_string(bus)).c_str(), "add");
}

void EmulatedUsb::setStalled(bool stalled)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stalled = stalled;
}

std::vector<std::vector<std::uint8_t>> EmulatedUsb::outTransfers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_out;
}

int EmulatedUsb::outCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_out.size());
}

bool EmulatedUsb::waitForOut(int count, std::chrono::milliseconds timeout) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return int(m_out.size()) >= count; });
}

int EmulatedUsb::discarded() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_discardCount;
}

int EmulatedUsb::requestsOf(int bus, std::initializer_list<unsigned long> requests) const
{
    char node[64];
    std::snprintf(node, sizeof node, "/dev/bus/usb/%03d/001", bus);
    std::lock_guard<std::mutex> lock(m_mutex);
    return int(std::count_if(m_requests.cbegin(), m_requests.cend(), [&](const auto &request) {
        return request.first == node &&
               std::find(requests.begin(), requests.end(), request.second) != requests.end();
    }));
}

int EmulatedUsb::opensOf(int bus) const
{
    return requestsOf(bus, {USBDEVFS_GET_CAPABILITIES});
}

int EmulatedUsb::claimsOf(int bus) const
{
    return requestsOf(bus, {USBDEVFS_CLAIMINTERFACE, USBDEVFS_DISCONNECT_CLAIM});
}

int EmulatedUsb::driverDetachesOf(int bus) const
{
    return requestsOf(bus, {USBDEVFS_IOCTL, USBDEVFS_DISCONNECT_CLAIM});
}

int EmulatedUsb::onIoctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, void *self)
{
    return static_cast<EmulatedUsb *>(self)->handle(client) ? TRUE : FALSE;
}

bool EmulatedUsb::handle(UMockdevIoctlClient *client)
{
    const unsigned long request = umockdev_ioctl_client_get_request(client);
    if (request != USBDEVFS_REAPURBNDELAY && request != USBDEVFS_REAPURB) {
        const char *node = umockdev_ioctl_client_get_devnode(client);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_requests.emplace_back(node ? node : "", request);
    }
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    std::unique_lock<std::mutex> lock(m_mutex);
    switch (request) {
    case USBDEVFS_GET_CAPABILITIES: {
        UMockdevIoctlData *caps = umockdev_ioctl_data_resolve(arg, 0, sizeof(guint32), nullptr);
        *reinterpret_cast<guint32 *>(caps->data) =
            USBDEVFS_CAP_BULK_CONTINUATION | USBDEVFS_CAP_NO_PACKET_SIZE_LIM |
            USBDEVFS_CAP_REAP_AFTER_DISCONNECT | USBDEVFS_CAP_ZERO_PACKET;
        umockdev_ioctl_data_unref(caps);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    case USBDEVFS_CLAIMINTERFACE:
    case USBDEVFS_RELEASEINTERFACE:
    case USBDEVFS_CLEAR_HALT:
    case USBDEVFS_RESETEP:
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    case USBDEVFS_GETDRIVER:
    case USBDEVFS_IOCTL: // asking to unbind a kernel driver: none is bound
        umockdev_ioctl_client_complete(client, -1, ENODATA);
        return true;
    case USBDEVFS_DISCONNECT_CLAIM:
        umockdev_ioctl_client_complete(client, -1, ENOTTY);
        return true;
    case USBDEVFS_SUBMITURB: {
        UMockdevIoctlData *urbData =
            umockdev_ioctl_data_resolve(arg, 0, sizeof(usbdevfs_urb), nullptr);
        auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
        if (urb->type != USBDEVFS_URB_TYPE_BULK || urb->endpoint != 0x02) {
            umockdev_ioctl_data_unref(urbData);
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return true;
        }
        UMockdevIoctlData *buffer = umockdev_ioctl_data_resolve(
            urbData, G_STRUCT_OFFSET(usbdevfs_urb, buffer), urb->buffer_length, nullptr);
        if (m_stalled) {
            m_pending.push_back(urbData);
        } else {
            m_out.emplace_back(buffer->data, buffer->data + urb->buffer_length);
            m_finished.push_back(urbData);
        }
        umockdev_ioctl_data_unref(buffer);
        umockdev_ioctl_client_complete(client, 0, 0);
        lock.unlock();
        m_changed.notify_all();
        return true;
    }
    case USBDEVFS_DISCARDURB: {
        const gulong address = reinterpret_cast<gulong>(*reinterpret_cast<void **>(arg->data));
        auto it = std::find_if(m_pending.begin(), m_pending.end(),
                               [&](UMockdevIoctlData *d) { return d->client_addr == address; });
        if (it == m_pending.end()) {
            umockdev_ioctl_client_complete(client, -1, EINVAL);
            return true;
        }
        m_discarded.push_back(*it);
        m_pending.erase(it);
        ++m_discardCount;
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    case USBDEVFS_REAPURB:
    case USBDEVFS_REAPURBNDELAY: {
        UMockdevIoctlData *urbData = nullptr;
        if (!m_discarded.empty()) {
            urbData = m_discarded.front();
            m_discarded.pop_front();
            auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
            urb->status = -ENOENT;
            urb->actual_length = 0;
        } else if (!m_finished.empty()) {
            urbData = m_finished.front();
            m_finished.pop_front();
            auto *urb = reinterpret_cast<usbdevfs_urb *>(urbData->data);
            urb->status = 0;
            urb->actual_length = urb->buffer_length;
        }
        if (!urbData) {
            umockdev_ioctl_client_complete(client, -1, EAGAIN);
            return true;
        }
        UMockdevIoctlData *pointer = umockdev_ioctl_data_resolve(arg, 0, sizeof(void *), nullptr);
        umockdev_ioctl_data_set_ptr(pointer, 0, urbData);
        umockdev_ioctl_data_unref(pointer);
        umockdev_ioctl_data_unref(urbData);
        umockdev_ioctl_client_complete(client, 0, 0);
        return true;
    }
    default:
        return false;
    }
}
