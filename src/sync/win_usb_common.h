#pragma once

#include <windows.h>

#include <string>

// Shared by the Windows dongle files: the WinUSB device-interface class and text conversions.
// {8BC312FC-E4CA-44B1-8F86-26F7153EF34B}
inline const GUID kWinUsbInterfaceClass = {
    0x8bc312fc, 0xe4ca, 0x44b1, {0x8f, 0x86, 0x26, 0xf7, 0x15, 0x3e, 0xf3, 0x4b}};

std::string toUtf8(const wchar_t *text);
std::wstring toWide(const std::string &text);
