/*
 * Runs a downloaded installer through its checks, from the cheapest to the dearest, and returns at
 * the first that fails: length, magic bytes, exact size, hash, signature. The file is opened once
 * and mapped, so the hash and the signature are both taken over one mapping.
 */
#include "installer_check.h"

#include <QCryptographicHash>
#include <QFile>

#include <sodium.h>

QString notAnInstallerText(InstallerKind kind)
{
    return kind == InstallerKind::WindowsExecutable
               ? QStringLiteral("Downloaded file is not a Windows executable")
               : QStringLiteral("Downloaded file is not a Debian package");
}

QString failedCheckText(const char *check)
{
    return QStringLiteral("Downloaded installer failed the %1 check").arg(QLatin1String(check));
}

QString checkInstaller(const QString &path, InstallerKind kind, const InstallerEntry &entry,
                       const QByteArray &publicKey)
{
    QFile file(path);
    // A missing file has size 0 and ends here too.
    if (file.size() < 2)
        return QStringLiteral("Downloaded installer is empty or invalid");
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Cannot read installer");
    const QByteArray magic =
        kind == InstallerKind::WindowsExecutable ? QByteArray("MZ") : QByteArray("!<arch>\n");
    if (file.read(magic.size()) != magic)
        return notAnInstallerText(kind);
    // The size is checked against the open file, so what is hashed is what was measured.
    if (file.size() != entry.size)
        return failedCheckText("size");
    uchar *bytes = file.map(0, file.size());
    if (!bytes)
        return QStringLiteral("Cannot read installer");
    const QByteArrayView content(bytes, file.size());
    if (QCryptographicHash::hash(content, QCryptographicHash::Sha256) != entry.sha256)
        return failedCheckText("SHA-256");
    // sodium_init() returns 1 when already initialised, so only a negative value is a failure. The
    // lengths are compared before the call because verification reads a fixed 32 key bytes and 64
    // signature bytes, whatever the arrays hold.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES ||
        entry.signature.size() != crypto_sign_BYTES ||
        crypto_sign_verify_detached(reinterpret_cast<const uchar *>(entry.signature.constData()),
                                    bytes, quint64(file.size()),
                                    reinterpret_cast<const uchar *>(publicKey.constData())) != 0)
        return failedCheckText("signature");
    return QString();
}
