#pragma once

#include "installer_kind.h"

#include <string>

// Platform hand-off of a checked installer. Plain C++ so that the Windows side builds without Qt.
// Paths are UTF-8.
struct InstallerLaunch {
    std::string installerPath;
    std::string folder; // working directory of the installer
    // Linux: the program that asks for administrator rights and runs the package manager.
    std::string elevationProgram = "pkexec";
};

// The installer this platform's player is updated with.
InstallerKind platformInstallerKind();

// Starts the installer as a process of its own that outlives the player. Linux: the elevation
// program runs "apt-get install -y PATH"; Windows: the shell opens the installer, which lets it ask
// for elevation itself. True when the process started.
bool launchInstaller(const InstallerLaunch &launch);

// Whether the running program is the one a package of ours installed, so that replacing it with
// a newer package is what the user expects: dpkg's file list of the package (packageList) names
// it. Windows installs always are.
bool installedFromPackage(const std::string &exePath,
                          const std::string &packageList = "/var/lib/dpkg/info/tandemvue.list");
