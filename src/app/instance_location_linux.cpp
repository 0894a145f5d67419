#include "instance_location.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kInstanceName = QStringLiteral("Veltrane_Tandemvue_Windows_Instance_v1");

InstanceLocation inFolder(const QString &folder)
{
    const QString base = QDir(folder).filePath(kInstanceName);
    return {base, base + QStringLiteral(".lock"), QString()};
}

InstanceLocation refused(const QString &folder, const QString &why)
{
    return {QString(), QString(),
            QStringLiteral("Tandemvue cannot start: the folder %1 %2. Remove it, or set "
                           "XDG_RUNTIME_DIR to a folder of your own.")
                .arg(folder, why)};
}

// A folder in the shared temporary directory that this user alone may use: created with mode
// 0700, or found as a real folder (not a link) that this user owns and nobody else may enter.
InstanceLocation privateTemporaryFolder()
{
    const QString folder =
        QDir(QDir::tempPath()).filePath(QStringLiteral("tandemvue-runtime-%1").arg(getuid()));
    const QByteArray path = QFile::encodeName(folder);
    if (mkdir(path.constData(), S_IRWXU) != 0 && errno != EEXIST)
        return refused(folder, QStringLiteral("cannot be created"));
    struct stat info {};
    if (lstat(path.constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return refused(folder, QStringLiteral("is not a folder"));
    if (info.st_uid != getuid())
        return refused(folder, QStringLiteral("belongs to another user"));
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        return refused(folder, QStringLiteral("may be used by other users"));
    return inFolder(folder);
}

} // namespace

InstanceLocation instanceLocation()
{
    // /tmp is shared by every user: a name there would let another user create it first, which
    // blocks our start or catches what a second start hands over. The runtime directory belongs
    // to the user alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeDir(runtime);
    if (!runtime.isEmpty() && runtimeDir.isDir() && runtimeDir.isWritable())
        return inFolder(runtime);
    return privateTemporaryFolder();
}
