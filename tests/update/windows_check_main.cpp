// Links the Windows installer hand-off into a small program and checks what runs without an
// installer: a missing file is reported as not started.
#include "installer_launcher.h"

#include <cstdio>

int main()
{
    int failures = 0;
    InstallerLaunch missing;
    missing.installerPath = "C:\\nonexistent-tandemvue-folder\\Tandemvue_setup.exe";
    missing.folder = "C:\\nonexistent-tandemvue-folder";
    if (launchInstaller(missing)) {
        std::printf("FAIL: a missing installer counted as started\n");
        ++failures;
    }
    if (platformInstallerKind() != InstallerKind::WindowsExecutable) {
        std::printf("FAIL: Windows is updated with an executable installer\n");
        ++failures;
    }
    if (!installedFromPackage("C:\\Program Files\\Tandemvue\\tandemvue.exe")) {
        std::printf("FAIL: a Windows install must be replaceable by its installer\n");
        ++failures;
    }
    std::printf("%s\n", failures ? "windows update checks FAILED" : "windows update checks passed");
    return failures ? 1 : 0;
}
