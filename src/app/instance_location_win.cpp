#include "instance_location.h"

#include <QDir>

InstanceLocation instanceLocation()
{
    // Named pipes and the temporary directory are per user on Windows already.
    const QString name = QStringLiteral("Veltrane_Tandemvue_Windows_Instance_v1");
    return {name, QDir::tempPath() + QStringLiteral("/") + name + QStringLiteral(".lock"),
            QString()};
}
