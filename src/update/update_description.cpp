/*
 * Turns the JSON body from the update site into an UpdateDescription for one platform. The checks
 * run from body size to JSON shape to version, and the status records how far they got, starting
 * from BadJson. The installer entry is read last and never changes the status, so a bad entry
 * still leaves a usable version.
 */
#include "update_description.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

namespace {

// A version longer than this is not one the player can show or compare sensibly.
constexpr qsizetype maxVersionLength = 64;

// Rejects slashes, a leading dot and "..", so a name from the site stays a single path segment.
bool isPlainFileName(const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._+-]{0,127}$"));
    return pattern.match(name).hasMatch() && !name.contains(QLatin1String(".."));
}

InstallerEntry readEntry(const QJsonObject &object, InstallerKind kind)
{
    InstallerEntry entry;
    entry.fileName = defaultInstallerFileName(kind);
    const QJsonValue file = object.value(QLatin1String("file"));
    // A missing or non-string name keeps the default, but an unacceptable one voids the entire
    // entry.
    if (file.isString()) {
        if (!isPlainFileName(file.toString()))
            return InstallerEntry{};
        entry.fileName = file.toString();
    }
    // The range is tested before the cast, since converting an out-of-range double to qint64 is
    // undefined. A size of 1024.5 casts to 1024, differs from the original and leaves size at -1.
    const QJsonValue size = object.value(QLatin1String("size"));
    // JSON numbers are doubles: accept only whole numbers in range.
    if (size.isDouble() && size.toDouble() >= 1 && size.toDouble() <= double(maxInstallerBytes) &&
        size.toDouble() == double(qint64(size.toDouble())))
        entry.size = qint64(size.toDouble());
    // toString() gives empty text for a missing or non-string member, which fails the pattern and
    // leaves the digest empty.
    const QString digest = object.value(QLatin1String("sha256")).toString();
    static const QRegularExpression hex64(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    if (hex64.match(digest).hasMatch())
        entry.sha256 = QByteArray::fromHex(digest.toLatin1());
    const QByteArray signature = QByteArray::fromBase64Encoding(
                                     object.value(QLatin1String("signature")).toString().toLatin1(),
                                     QByteArray::AbortOnBase64DecodingErrors)
                                     .decoded;
    // Only the length is checked here, not the signature itself.
    if (signature.size() == 64)
        entry.signature = signature;
    return entry;
}

} // namespace

QString defaultInstallerFileName(InstallerKind kind)
{
    return kind == InstallerKind::WindowsExecutable ? QStringLiteral("Tandemvue_setup.exe")
                                                    : QStringLiteral("tandemvue_amd64.deb");
}

UpdateDescription parseUpdateDescription(const QByteArray &body, InstallerKind kind)
{
    UpdateDescription description;
    if (body.size() > maxDescriptionBytes)
        return description;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return description;
    const QJsonObject object = document.object();
    description.version = object.value(QLatin1String("version")).toString().trimmed();
    if (description.version.isEmpty() || description.version.size() > maxVersionLength) {
        // The version is cleared too, so an overlong one never reaches the caller.
        description.status = UpdateDescription::Status::NoVersion;
        description.version.clear();
        return description;
    }
    description.status = UpdateDescription::Status::Ok;
    const QJsonValue entry =
        object.value(QLatin1String(kind == InstallerKind::WindowsExecutable ? "windows" : "linux"));
    if (entry.isObject())
        description.installer = readEntry(entry.toObject(), kind);
    return description;
}
