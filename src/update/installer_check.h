#pragma once

#include "update_description.h"

#include <QByteArray>
#include <QString>

// Checks a downloaded installer before anything runs it: at least 2 bytes, the file type's magic
// bytes, then the size, SHA-256 and Ed25519 signature the update description gave, against the
// 32-byte publicKey. Returns the status line naming the first failed check, or an empty string
// when the file may be run.
QString checkInstaller(const QString &path, InstallerKind kind, const InstallerEntry &entry,
                       const QByteArray &publicKey);

// Status lines of the checks.
QString notAnInstallerText(InstallerKind kind);
QString failedCheckText(const char *check);
