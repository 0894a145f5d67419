// The hand-off to a downloaded installer on Windows: a stand-in installer starts on its own, with
// no arguments and the download folder as its working directory, and a missing file is reported
// as not started.
#include "installer_launcher.h"
#include "wine_check.h"
#include "wine_files.h"

#include <windows.h>

#include <string>

namespace {

using wine_files::utf8;

WineChecks checks;

void checkLaunches()
{
    const std::wstring stray = wine_files::currentFolder() + L"\\installer-started.txt";
    DeleteFileW(stray.c_str());
    const wchar_t *names[] = {L"Tandemvue_Update", L"Tandemvue Update \u00e9t\u00e9"};
    for (const wchar_t *base : names) {
        const std::string name = utf8(base);
        const std::wstring folder = wine_files::freshTempFolder(base);
        const std::wstring installer = folder + L"\\Tandemvue_setup.exe";
        if (!checks.check(
                !folder.empty() &&
                    CopyFileW((wine_files::ownFolder() + L"\\wine_installer_stand_in.exe").c_str(),
                              installer.c_str(), FALSE),
                "[%s] installer in place", name.c_str()))
            continue;
        InstallerLaunch launch;
        launch.installerPath = utf8(installer);
        launch.folder = utf8(folder);
        checks.check(launchInstaller(launch), "[%s] reported as started", name.c_str());
        const std::wstring marker = folder + L"\\installer-started.txt";
        checks.check(wine_files::waitForFile(marker, 15000), "[%s] it ran in the download folder",
                     name.c_str());
        const std::string seen = wine_files::read(marker);
        checks.check(seen == "0\n" + utf8(folder) + "\n",
                     "[%s] no arguments, the folder as working directory: %s", name.c_str(),
                     wine_files::flat(seen).c_str());
        wine_files::removeFolder(folder);
    }
    checks.check(!wine_files::exists(stray), "nothing ran in the player's own working directory");
}

void checkMissing()
{
    const std::wstring folder = wine_files::freshTempFolder(L"Tandemvue_Update_missing");
    struct Row {
        const char *name;
        std::string installer;
        std::string folder;
    } rows[] = {
        {"no file in the folder", utf8(folder) + "\\Tandemvue_setup.exe", utf8(folder)},
        {"no folder", "C:\\tv-nonexistent-folder\\Tandemvue_setup.exe",
         "C:\\tv-nonexistent-folder"},
        {"no path", "", ""},
    };
    for (const Row &row : rows) {
        InstallerLaunch launch;
        launch.installerPath = row.installer;
        launch.folder = row.folder;
        const ULONGLONG before = GetTickCount64();
        checks.check(!launchInstaller(launch), "[%s] reported as not started", row.name);
        checks.check(GetTickCount64() - before < 10000, "[%s] answered without waiting", row.name);
    }
    wine_files::removeFolder(folder);
}

} // namespace

int wmain()
{
    checks.check(platformInstallerKind() == InstallerKind::WindowsExecutable,
                 "Windows is updated with an executable installer");
    checks.check(installedFromPackage("C:\\Program Files\\Tandemvue\\tandemvue.exe"),
                 "a Windows install is replaced by its installer");
    checkLaunches();
    checkMissing();
    return checks.exitCode();
}
