#pragma once

// Which installer a build of the player can hand over to.
enum class InstallerKind {
    WindowsExecutable, // "windows" member of the description, starts with "MZ"
    DebianPackage,     // "linux" member, an ar archive
};
