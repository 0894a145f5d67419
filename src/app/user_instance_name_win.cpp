#include "user_instance_name.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

std::wstring instanceServerName(const std::wstring &userKey)
{
    std::wstring name = L"Veltrane_Tandemvue_Windows_Instance_v1";
    if (userKey.empty())
        return name;
    name += L'-';
    // A backslash would end the pipe name's single path component.
    for (wchar_t c : userKey)
        name += c == L'\\' || c == L'/' ? L'_' : c;
    return name;
}

namespace {

std::wstring userSid()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return std::wstring();
    std::wstring text;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size > 0) {
        std::vector<unsigned char> buffer(size);
        wchar_t *sid = nullptr;
        if (GetTokenInformation(token, TokenUser, buffer.data(), size, &size) &&
            ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid, &sid)) {
            text = sid;
            LocalFree(sid);
        }
    }
    CloseHandle(token);
    return text;
}

} // namespace

std::wstring currentUserKey()
{
    const std::wstring sid = userSid();
    if (!sid.empty())
        return sid;
    wchar_t name[257] = {};
    DWORD size = DWORD(sizeof name / sizeof name[0]);
    if (GetUserNameW(name, &size))
        return name;
    return std::wstring();
}
