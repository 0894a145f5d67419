#pragma once

#include "installer_kind.h"

#include <QByteArray>
#include <QString>

// What the update site says about one platform's installer. The player runs a download only when
// all of size, digest and signature are given.
struct InstallerEntry {
    QString fileName;     // one path segment under "/tandemvue/"
    qint64 size = -1;     // bytes
    QByteArray sha256;    // 32 bytes
    QByteArray signature; // 64 bytes, Ed25519 over the whole file
    bool complete() const { return size > 0 && sha256.size() == 32 && signature.size() == 64; }
};

struct UpdateDescription {
    enum class Status { Ok, BadJson, NoVersion };
    Status status = Status::BadJson;
    QString version; // trimmed
    InstallerEntry installer;
};

// The largest description and installer the player accepts, so that a hostile or broken site
// cannot fill memory or disk.
constexpr qint64 maxDescriptionBytes = 64 * 1024;
constexpr qint64 maxInstallerBytes = qint64(1) << 30;

// Reads the update description served at "/tandemvue/check_updates.json". Members other than
// "version" and the one for kind are ignored; a malformed entry for kind leaves the installer
// incomplete, which means "tell the user, run nothing".
UpdateDescription parseUpdateDescription(const QByteArray &body, InstallerKind kind);

// The file name the installer is fetched under when the description names none.
QString defaultInstallerFileName(InstallerKind kind);
