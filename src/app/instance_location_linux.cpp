#include "instance_location.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

namespace {
const QString kInstanceName = QStringLiteral("Veltrane_Tandemvue_Windows_Instance_v1");
}

InstanceLocation instanceLocation()
{
    // /tmp is shared by every user: a name there would let the first user's instance block every
    // other user's start. The runtime directory belongs to the user alone.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QFileInfo runtimeDir(runtime);
    if (!runtime.isEmpty() && runtimeDir.isDir() && runtimeDir.isWritable()) {
        const QString base = QDir(runtime).filePath(kInstanceName);
        return {base, base + QStringLiteral(".lock")};
    }
    const QString base =
        QDir(QDir::tempPath()).filePath(kInstanceName + QStringLiteral("-%1").arg(getuid()));
    return {base, base + QStringLiteral(".lock")};
}
