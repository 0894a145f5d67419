// The update site's description and the downloaded installer it describes.
//
// Input: description JSON, a NUL byte, then the installer's bytes. The installer is checked
// once against the description's entry (which only a forger controls) and once against an entry
// the harness signs itself with its own key, so the accepting path is reached too.
#include "fuzz_check.h"

#include "installer_check.h"
#include "update_description.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>

#include <sodium.h>

namespace {

struct Signer {
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    Signer()
    {
        FUZZ_CHECK(sodium_init() >= 0);
        unsigned char seed[crypto_sign_SEEDBYTES] = {42};
        crypto_sign_seed_keypair(publicKey, secretKey, seed);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Signer signer;
    static QTemporaryDir folder;
    QByteArray body, installer;
    fuzzSplit(fuzzBytes(data, size), &body, &installer);

    for (const InstallerKind kind :
         {InstallerKind::WindowsExecutable, InstallerKind::DebianPackage}) {
        const UpdateDescription description = parseUpdateDescription(body, kind);
        if (description.status != UpdateDescription::Status::Ok)
            continue;
        FUZZ_CHECK(!description.version.isEmpty());
        FUZZ_CHECK(description.version == description.version.trimmed());
        const InstallerEntry &entry = description.installer;
        // Only a complete entry is fetched, under "/tandemvue/": one plain path segment.
        if (entry.complete()) {
            FUZZ_CHECK(!entry.fileName.isEmpty() && !entry.fileName.contains(QLatin1Char('/')) &&
                       !entry.fileName.contains(QLatin1String("..")));
            FUZZ_CHECK(entry.size <= maxInstallerBytes);
        }
    }

    const QString path = folder.filePath(QStringLiteral("installer"));
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(installer);
    file.close();
    const QByteArray key(reinterpret_cast<const char *>(signer.publicKey), sizeof signer.publicKey);
    const QByteArray digest = QCryptographicHash::hash(installer, QCryptographicHash::Sha256);

    for (const InstallerKind kind :
         {InstallerKind::WindowsExecutable, InstallerKind::DebianPackage}) {
        const UpdateDescription description = parseUpdateDescription(body, kind);
        // Nobody but the key's owner makes a signature that passes.
        const QString verdict = checkInstaller(path, kind, description.installer, key);
        FUZZ_CHECK(!verdict.isEmpty());

        InstallerEntry signedEntry;
        signedEntry.size = installer.size();
        signedEntry.sha256 = digest;
        signedEntry.signature.resize(crypto_sign_BYTES);
        crypto_sign_detached(reinterpret_cast<unsigned char *>(signedEntry.signature.data()),
                             nullptr,
                             reinterpret_cast<const unsigned char *>(installer.constData()),
                             quint64(installer.size()), signer.secretKey);
        const QByteArray magic = kind == InstallerKind::WindowsExecutable ? "MZ" : "!<arch>\n";
        const bool runnable = installer.size() >= 2 && installer.startsWith(magic);
        FUZZ_CHECK(checkInstaller(path, kind, signedEntry, key).isEmpty() == runnable);
        // One changed byte of the signature and it is refused.
        if (runnable) {
            signedEntry.signature[int(uchar(installer.back())) % crypto_sign_BYTES] ^= 1;
            FUZZ_CHECK(!checkInstaller(path, kind, signedEntry, key).isEmpty());
        }
    }
    return 0;
}
