// Windows starts the handler of "scheme:" links from the per-user software classes.
#include "scheme_handler_win.h"
#include "scheme_handler.h"

#include <windows.h>

#include <string>

namespace {

std::wstring widen(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(length > 0 ? length : 0, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(),
                            length);
    return wide;
}

std::wstring trimmed(const std::wstring &text)
{
    const wchar_t *blanks = L" \t\r\n\f\v";
    const size_t first = text.find_first_not_of(blanks);
    if (first == std::wstring::npos)
        return std::wstring();
    const size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

} // namespace

std::wstring registeredExecutable(const std::wstring &command)
{
    const std::wstring inner = trimmed(command);
    const size_t open = inner.find(L'"');
    if (open == std::wstring::npos)
        return std::wstring();
    const size_t close = inner.find(L'"', open + 1);
    if (close == std::wstring::npos || close == open + 1)
        return std::wstring();
    std::wstring path = trimmed(inner.substr(open + 1, close - open - 1));
    for (wchar_t &c : path)
        if (c == L'/')
            c = L'\\';
    return path;
}

std::wstring normalizeDir(const std::wstring &dir)
{
    std::wstring form = trimmed(dir);
    for (wchar_t &c : form)
        if (c == L'/')
            c = L'\\';
    while (!form.empty() && form.back() == L'\\')
        form.pop_back();
    if (form.empty())
        return form;
    // towlower knows only ASCII here; the caller's form lower-cases every script.
    const int length =
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, form.c_str(),
                      static_cast<int>(form.size()), nullptr, 0, nullptr, nullptr, 0);
    if (length <= 0)
        return form;
    std::wstring lower(static_cast<size_t>(length), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_LOWERCASE, form.c_str(),
                  static_cast<int>(form.size()), lower.data(), length, nullptr, nullptr, 0);
    return lower;
}

std::wstring readRegistryDefaultString(HKEY root, const std::wstring &subkey)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, subkey.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::wstring();
    std::wstring value;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && bytes > 1) {
        std::wstring buffer(bytes / sizeof(wchar_t) + 1, L'\0');
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(buffer.data()),
                             &bytes) == ERROR_SUCCESS) {
            buffer.resize(bytes / sizeof(wchar_t));
            if (!buffer.empty() && buffer.back() == L'\0')
                buffer.pop_back();
            value = buffer.substr(0, buffer.find(L'\0'));
        }
    }
    RegCloseKey(key);
    return value;
}

namespace {

bool writeString(HKEY root, const std::wstring &subkey, const wchar_t *name,
                 const std::wstring &text)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, subkey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                        nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
    const bool written =
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()), bytes) ==
        ERROR_SUCCESS;
    RegCloseKey(key);
    return written;
}

} // namespace

bool writeRegistryDefaultString(HKEY root, const std::wstring &subkey, const std::wstring &text)
{
    return writeString(root, subkey, nullptr, text);
}

void registerSchemeHandler(const std::string &scheme, const std::string &exePath,
                           const std::string &exeDirComparison)
{
    const std::wstring exe = widen(exePath);
    if (exe.empty())
        return;
    const std::wstring word = widen(scheme);
    const std::wstring command = L"\"" + exe + L"\" \"%1\"";
    const std::wstring icon = L"\"" + exe + L"\",0";
    const std::wstring schemeKey = L"Software\\Classes\\" + word;
    const std::wstring commandKey = schemeKey + L"\\shell\\open\\command";

    const std::wstring registered = readRegistryDefaultString(HKEY_CURRENT_USER, commandKey);
    const std::wstring registeredExe = registeredExecutable(registered);
    std::wstring registeredDir;
    if (!registeredExe.empty()) {
        const size_t slash = registeredExe.find_last_of(L'\\');
        registeredDir = normalizeDir(slash == std::wstring::npos ? std::wstring()
                                                                 : registeredExe.substr(0, slash));
    }
    if (!registered.empty() && registered == command && !registeredDir.empty() &&
        registeredDir == widen(exeDirComparison))
        return;

    writeRegistryDefaultString(HKEY_CURRENT_USER, schemeKey, L"URL:" + word + L" Protocol");
    writeString(HKEY_CURRENT_USER, schemeKey, L"URL Protocol", std::wstring());
    writeRegistryDefaultString(HKEY_CURRENT_USER, schemeKey + L"\\DefaultIcon", icon);
    writeRegistryDefaultString(HKEY_CURRENT_USER, commandKey, command);
}
