#pragma once

#include "update_description.h"

#include <QByteArray>
#include <QString>

// Where the player looks for updates and what it may do with one. The defaults come from the
// build settings and the running program; tests point them at a local site.
struct PlayerUpdateConfig {
    QString webOrigin;    // the update site's origin, no trailing slash
    QByteArray publicKey; // 32-byte Ed25519 key; empty means never run a download
    InstallerKind installerKind = InstallerKind::DebianPackage;
    // Only a program that a package of ours installed is replaced by a newer package; a build
    // folder is only told about the new version.
    bool mayHandOff = false;
    QString elevationProgram = QStringLiteral("pkexec");
    // A transfer that moves no data for this long is given up.
    int transferTimeoutMs = 30000;
    int clearDelayMs = 5000;
    int quitDelayMs = 500;
};

PlayerUpdateConfig defaultPlayerUpdateConfig();

// Reads a key given as 64 hex digits; anything else gives an empty key.
QByteArray publicKeyFromHex(const QString &hex);
