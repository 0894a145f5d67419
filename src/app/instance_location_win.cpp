#include "instance_location.h"

#include "user_instance_name.h"

#include <QDir>

InstanceLocation instanceLocation()
{
    // The temporary directory is the user's own; the pipe namespace is not (see
    // user_instance_name.h).
    const QString name = QString::fromStdWString(instanceServerName(currentUserKey()));
    return {name, QDir::tempPath() + QStringLiteral("/Veltrane_Tandemvue_Windows_Instance_v1.lock"),
            QString()};
}
