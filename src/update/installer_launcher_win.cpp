#include "installer_launcher.h"

#include <windows.h>

#include <shellapi.h>

namespace {

std::wstring wide(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    std::wstring result(size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), result.data(), length);
    return result;
}

} // namespace

InstallerKind platformInstallerKind()
{
    return InstallerKind::WindowsExecutable;
}

bool launchInstaller(const InstallerLaunch &launch)
{
    // An empty file name would let the shell open something of its own choosing.
    if (launch.installerPath.empty())
        return false;
    const std::wstring file = wide(launch.installerPath);
    const std::wstring folder = wide(launch.folder);
    // "open" rather than CreateProcess: an installer whose manifest asks for administrator rights
    // fails CreateProcess with ERROR_ELEVATION_REQUIRED, while the shell shows the consent prompt.
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    // No error box of the shell's own: the failure is reported in the dialog's status line.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpDirectory = folder.empty() ? nullptr : folder.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info))
        return false;
    if (info.hProcess)
        CloseHandle(info.hProcess);
    return true;
}

bool installedFromPackage(const std::string &, const std::string &)
{
    return true;
}
