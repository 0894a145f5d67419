/*
 * Colours a window's title bar through the Desktop Window Manager, with white text.
 */
#include "caption_color.h"

#include <windows.h>

#include <dwmapi.h>

namespace {
// Attribute numbers of Windows 11's caption colours; mingw-w64 does not name them.
constexpr DWORD kCaptionColorAttribute = 35;
constexpr DWORD kTextColorAttribute = 36;
} // namespace

void applyCaptionColor(std::uintptr_t nativeWindow, int red, int green, int blue)
{
    HWND window = reinterpret_cast<HWND>(nativeWindow);
    if (!window)
        return;
    // The value is laid out as 0x00BBGGRR: red 0x12, green 0x34 and blue 0x56 give 0x00563412.
    const DWORD caption = static_cast<DWORD>(red & 0xFF) | (static_cast<DWORD>(green & 0xFF) << 8) |
                          (static_cast<DWORD>(blue & 0xFF) << 16);
    const DWORD text = 0x00FFFFFF;
    // Results are ignored, so a Windows version without these attributes keeps its usual caption.
    DwmSetWindowAttribute(window, kCaptionColorAttribute, &caption, sizeof(caption));
    DwmSetWindowAttribute(window, kTextColorAttribute, &text, sizeof(text));
}
