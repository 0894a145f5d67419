/*
 * Reads the version from QCoreApplication at each call, caching nothing.
 */
#include "player_version.h"

#include <QCoreApplication>

QString playerVersion()
{
    return QCoreApplication::applicationVersion().trimmed();
}
