#pragma once

#include <QString>

// Where this user's running instance can be found: the local server's name and the lock file.
// Both are private to the user, so that every user of a machine can run the player and no other
// user can block it or listen in on its hand-offs.
struct InstanceLocation {
    QString serverName;
    QString lockPath;
    // Set when no private place could be had (the names are then empty): a sentence for the
    // user saying which folder is wrong and why.
    QString problem;
};

InstanceLocation instanceLocation();
