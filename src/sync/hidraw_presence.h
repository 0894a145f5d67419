#pragma once

#include <cstdint>
#include <string>

// The HID link on Linux: a hidraw node of the dongle opened to prove that it is present. Nothing
// is ever written to it. GUI thread only.
//
// Paths are "hidraw:/dev/hidrawN:vid_XXXX&pid_XXXX" for a node, or
// "hidraw-usb:BUS:ADDRESS:vid_XXXX&pid_XXXX" for the HID interface of a USB device that just
// arrived (its node is looked up when it is opened).
class HidrawPresence {
public:
    ~HidrawPresence() { close(); }

    static std::string findDonglePath();
    static std::string usbDevicePath(int bus, int address, unsigned vendor, unsigned product);

    bool open(const std::string &path);
    void close();

    std::uint16_t outputReportLength() const { return m_outputLength; }
    std::uint16_t inputReportLength() const { return m_inputLength; }
    const std::string &path() const { return m_path; }

    struct ReportLengths {
        std::uint16_t input = 0;
        std::uint16_t output = 0;
    };
    // Longest input and output report in bytes, counting the report-id byte as Windows does.
    static ReportLengths reportLengths(const std::uint8_t *descriptor, int size);

private:
    int m_fd = -1;
    std::string m_path;
    std::uint16_t m_outputLength = 0;
    std::uint16_t m_inputLength = 0;
};
