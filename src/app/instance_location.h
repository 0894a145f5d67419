#pragma once

#include <QString>

// Where this user's running instance can be found: the local server's name and the lock file.
// Both are private to the user, so that every user of a machine can run the player.
struct InstanceLocation {
    QString serverName;
    QString lockPath;
};

InstanceLocation instanceLocation();
