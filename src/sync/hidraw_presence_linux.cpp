#include "hidraw_presence.h"

#include "dongle_path.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <linux/hidraw.h>
#include <map>
#include <sys/ioctl.h>
#include <unistd.h>
#include <vector>

namespace {
const char *const kHidrawClass = "/sys/class/hidraw";

std::string idText(unsigned vendor, unsigned product)
{
    char text[32];
    std::snprintf(text, sizeof text, "vid_%04x&pid_%04x", vendor & 0xFFFFu, product & 0xFFFFu);
    return text;
}

bool readHidId(const std::string &node, unsigned *vendor, unsigned *product)
{
    std::ifstream uevent(std::string(kHidrawClass) + "/" + node + "/device/uevent");
    std::string line;
    while (std::getline(uevent, line)) {
        unsigned bus = 0;
        if (std::sscanf(line.c_str(), "HID_ID=%x:%x:%x", &bus, vendor, product) == 3)
            return true;
    }
    return false;
}

int readNumber(const std::string &file)
{
    std::ifstream in(file);
    int value = -1;
    in >> value;
    return in ? value : -1;
}

std::vector<std::string> hidrawNodes()
{
    std::vector<std::string> nodes;
    if (DIR *dir = opendir(kHidrawClass)) {
        while (dirent *entry = readdir(dir)) {
            if (std::strncmp(entry->d_name, "hidraw", 6) == 0)
                nodes.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(nodes.begin(), nodes.end());
    return nodes;
}

// The hidraw node whose USB device (some ancestor in sysfs) has this bus and address.
std::string nodeForUsbDevice(int bus, int address)
{
    for (const std::string &node : hidrawNodes()) {
        char resolved[4096];
        const std::string link = std::string(kHidrawClass) + "/" + node + "/device";
        if (!realpath(link.c_str(), resolved))
            continue;
        std::string dir = resolved;
        while (dir.size() > 1) {
            if (readNumber(dir + "/busnum") == bus && readNumber(dir + "/devnum") == address)
                return "/dev/" + node;
            dir = dir.substr(0, dir.find_last_of('/'));
        }
    }
    return {};
}
} // namespace

std::string HidrawPresence::findDonglePath()
{
    for (const std::string &node : hidrawNodes()) {
        unsigned vendor = 0, product = 0;
        if (!readHidId(node, &vendor, &product))
            continue;
        const std::string path = "hidraw:/dev/" + node + ":" + idText(vendor, product);
        if (isDonglePath(path))
            return path;
    }
    return {};
}

std::string HidrawPresence::usbDevicePath(int bus, int address, unsigned vendor, unsigned product)
{
    return "hidraw-usb:" + std::to_string(bus) + ":" + std::to_string(address) + ":" +
           idText(vendor, product);
}

bool HidrawPresence::open(const std::string &path)
{
    close();
    if (path.empty())
        return false;
    std::string node;
    int bus = 0, address = 0;
    if (path.rfind("hidraw:", 0) == 0) {
        const std::string rest = path.substr(7);
        node = rest.substr(0, rest.find(':'));
    } else if (std::sscanf(path.c_str(), "hidraw-usb:%d:%d:", &bus, &address) == 2) {
        node = nodeForUsbDevice(bus, address);
    }
    if (node.rfind("/dev/hidraw", 0) != 0)
        return false;
    m_fd = ::open(node.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0)
        return false;
    int size = 0;
    hidraw_report_descriptor descriptor{};
    bool ok =
        ioctl(m_fd, HIDIOCGRDESCSIZE, &size) == 0 && size > 0 && size <= HID_MAX_DESCRIPTOR_SIZE;
    if (ok) {
        descriptor.size = static_cast<__u32>(size);
        ok = ioctl(m_fd, HIDIOCGRDESC, &descriptor) == 0;
    }
    const ReportLengths lengths = ok ? reportLengths(descriptor.value, size) : ReportLengths{};
    if (!ok || lengths.output == 0) {
        close();
        return false;
    }
    m_outputLength = lengths.output;
    m_inputLength = lengths.input;
    m_path = path;
    return true;
}

void HidrawPresence::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_path.clear();
    m_outputLength = 0;
    m_inputLength = 0;
}

HidrawPresence::ReportLengths HidrawPresence::reportLengths(const std::uint8_t *descriptor,
                                                            int size)
{
    struct Globals {
        std::uint32_t reportSize = 0;
        std::uint32_t reportCount = 0;
        std::uint32_t reportId = 0;
    };
    Globals globals;
    std::vector<Globals> stack;
    std::map<std::uint32_t, std::uint64_t> inputBits, outputBits;
    int i = 0;
    while (i < size) {
        const std::uint8_t prefix = descriptor[i];
        if (prefix == 0xFE) { // long item: skip it whole
            if (i + 1 >= size)
                break;
            i += 3 + descriptor[i + 1];
            continue;
        }
        const int dataSize = (prefix & 3) == 3 ? 4 : (prefix & 3);
        if (i + 1 + dataSize > size)
            break;
        std::uint32_t value = 0;
        for (int b = 0; b < dataSize; ++b)
            value |= static_cast<std::uint32_t>(descriptor[i + 1 + b]) << (8 * b);
        const int type = (prefix >> 2) & 3;
        const int tag = prefix >> 4;
        if (type == 1) {
            switch (tag) {
            case 7:
                globals.reportSize = value;
                break;
            case 8:
                globals.reportId = value;
                break;
            case 9:
                globals.reportCount = value;
                break;
            case 10:
                stack.push_back(globals);
                break;
            case 11:
                if (!stack.empty()) {
                    globals = stack.back();
                    stack.pop_back();
                }
                break;
            default:
                break;
            }
        } else if (type == 0 && (tag == 8 || tag == 9)) {
            auto &bits = tag == 8 ? inputBits : outputBits;
            bits[globals.reportId] +=
                static_cast<std::uint64_t>(globals.reportSize) * globals.reportCount;
        }
        i += 1 + dataSize;
    }
    auto longest = [](const std::map<std::uint32_t, std::uint64_t> &bits) -> std::uint16_t {
        std::uint64_t best = 0;
        for (const auto &entry : bits)
            best = std::max(best, entry.second);
        if (best == 0)
            return 0;
        return static_cast<std::uint16_t>(std::min<std::uint64_t>((best + 7) / 8 + 1, 0xFFFF));
    };
    return {longest(inputBits), longest(outputBits)};
}
