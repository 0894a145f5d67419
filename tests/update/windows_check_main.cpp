// Links the Windows installer hand-off into a small program and runs it: the program hands over
// to a copy of itself, which stands in for the installer and reports the folder it started in.
#include "installer_launcher.h"

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>

static int failures = 0;

static void check(bool ok, const char *what)
{
    if (!ok) {
        std::printf("FAIL: %s\n", what);
        ++failures;
    }
}

int main()
{
    // Started as the stand-in installer: its working directory holds the marker.
    if (GetFileAttributesA("installer-stand-in.marker") != INVALID_FILE_ATTRIBUTES) {
        std::ofstream("started-here.txt") << "yes";
        return 0;
    }

    check(platformInstallerKind() == InstallerKind::WindowsExecutable,
          "Windows is updated with an executable installer");
    check(installedFromPackage("C:\\Program Files\\Tandemvue\\tandemvue.exe"),
          "a Windows install is replaced by its installer");

    InstallerLaunch missing;
    missing.installerPath = "C:\\nonexistent-tandemvue-folder\\Tandemvue_setup.exe";
    missing.folder = "C:\\nonexistent-tandemvue-folder";
    check(!launchInstaller(missing), "a missing installer counts as not started");

    char self[MAX_PATH];
    char temp[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "Tandemvue_Update_check";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string installer = folder + "\\Tandemvue_setup.exe";
    CopyFileA(self, installer.c_str(), FALSE);
    std::ofstream(folder + "\\installer-stand-in.marker") << "1";
    InstallerLaunch launch;
    launch.installerPath = installer;
    launch.folder = folder;
    check(launchInstaller(launch), "the installer starts");
    bool started = false;
    for (int i = 0; i < 200 && !started; ++i) {
        started =
            GetFileAttributesA((folder + "\\started-here.txt").c_str()) != INVALID_FILE_ATTRIBUTES;
        Sleep(50);
    }
    check(started, "the installer runs in the download folder");

    std::printf("%s\n", failures ? "windows update checks FAILED" : "windows update checks passed");
    return failures ? 1 : 0;
}
