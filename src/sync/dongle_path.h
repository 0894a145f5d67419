#pragma once

#include <string>

// The dongle's USB identity, and the test that a device path names it. Device paths carry
// "vid_XXXX" and "pid_XXXX" on every platform (the Linux backend writes them into its paths).
constexpr unsigned kDongleVendorId = 0x2611;
constexpr unsigned kDongleProductId = 0x1985;

bool isDonglePath(const std::string &path);
