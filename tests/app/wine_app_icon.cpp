// The executable's resources as the shell reads them: the registration's DefaultIcon names the
// executable's first icon, and that icon is the player's artwork; the manifest is built in too.
#include "scheme_handler.h"
#include "scheme_handler_win.h"
#include "wine_check.h"
#include "wine_files.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

namespace {

// Registers a scheme of its own for the running executable, reads the DefaultIcon value back from
// the current user's registry and follows it to the icon itself. wmain splits the value into file
// and index, checkArtwork extracts that icon, and pixelsOf turns it into pixels of which three are
// sampled. Each stage runs only when the one before it succeeded, so a broken value gives one
// failure instead of a trail of them. Results collect in the shared checks object, which also
// supplies the exit code.
WineChecks checks;

struct Pixel {
    int red = 0, green = 0, blue = 0, alpha = 0;
};

// The icon drawn at 32 × 32, read back with its alpha channel.
std::vector<Pixel> pixelsOf(HICON icon)
{
    std::vector<Pixel> pixels;
    ICONINFO info{};
    // GetIconInfo hands over copies of both bitmaps, so they are deleted below. On failure the
    // vector stays empty, which the caller notices by its size.
    if (!GetIconInfo(icon, &info))
        return pixels;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = 32;
    format.bmiHeader.biHeight = -32; // top row first
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    std::vector<unsigned char> bgra(32 * 32 * 4);
    HDC dc = CreateCompatibleDC(nullptr);
    // GetDIBits returns the number of rows it copied, so anything but 32 leaves the result empty.
    // An icon without a colour bitmap ends the same way.
    if (info.hbmColor &&
        GetDIBits(dc, info.hbmColor, 0, 32, bgra.data(), &format, DIB_RGB_COLORS) == 32) {
        // A 32-bit DIB stores blue, green, red, alpha: pixel 527 starts at byte 2108, with its red
        // at 2110.
        for (size_t i = 0; i < 32 * 32; ++i)
            pixels.push_back({bgra[4 * i + 2], bgra[4 * i + 1], bgra[4 * i], bgra[4 * i + 3]});
    }
    DeleteDC(dc);
    if (info.hbmColor)
        DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return pixels;
}

void checkArtwork(const std::wstring &file, int index)
{
    // Index -1 with no output arrays asks only for the number of icons in the file.
    checks.check(ExtractIconExW(file.c_str(), -1, nullptr, nullptr, 0) == 1,
                 "the executable holds one icon");
    HICON large = nullptr;
    if (!checks.check(ExtractIconExW(file.c_str(), index, &large, nullptr, 1) == 1 && large,
                      "icon %d of %s can be extracted", index, wine_files::utf8(file).c_str()))
        return;
    const std::vector<Pixel> pixels = pixelsOf(large);
    DestroyIcon(large);
    if (!checks.check(pixels.size() == 32 * 32, "the icon reads back at 32 x 32"))
        return;
    const Pixel corner = pixels[0];
    // Row 16, column 3, which is pixel 515: just inside the left edge at half height, away from
    // the rounded corners.
    const Pixel panel = pixels[16 * 32 + 3];
    const Pixel centre = pixels[16 * 32 + 15];
    checks.check(corner.alpha == 0, "outside the rounded panel is transparent (alpha %d)",
                 corner.alpha);
    checks.check(panel.alpha == 255 && panel.red < 24 && panel.green < 40 && panel.blue < 60,
                 "the panel is the dark blue #00101E (%d,%d,%d)", panel.red, panel.green,
                 panel.blue);
    checks.check(centre.red > 150 && centre.green > 150 && centre.blue > 150,
                 "the play sign in the middle is light (%d,%d,%d)", centre.red, centre.green,
                 centre.blue);
}

} // namespace

int wmain()
{
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring exe = path;
    checks.check(FindResourceW(nullptr, MAKEINTRESOURCEW(1), RT_MANIFEST) != nullptr,
                 "the manifest is built in");

    // What the shell does with DefaultIcon: the quoted file, a comma, the icon's index.
    const std::wstring dir = exe.substr(0, exe.find_last_of(L'\\'));
    // A scheme of its own: the prefix's registry is shared with the other wine tests.
    registerSchemeHandler("tandemvue-icon-check", wine_files::utf8(exe),
                          wine_files::utf8(normalizeDir(dir)));
    const std::wstring icon = readRegistryDefaultString(
        HKEY_CURRENT_USER, L"Software\\Classes\\tandemvue-icon-check\\DefaultIcon");
    // The last comma is the separator, since a path may hold commas itself.
    const size_t comma = icon.rfind(L',');
    // An empty value has no comma, so front() is never called on an empty string.
    if (checks.check(comma != std::wstring::npos && icon.front() == L'"',
                     "DefaultIcon is a quoted file and an index: %s",
                     wine_files::utf8(icon).c_str())) {
        // The quotes stay on, because registeredExecutable takes the path from between them.
        const std::wstring file = registeredExecutable(icon.substr(0, comma));
        checks.check(file == exe, "DefaultIcon names this executable");
        checkArtwork(file, _wtoi(icon.c_str() + comma + 1));
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Classes\\tandemvue-icon-check");
    return checks.exitCode();
}
