#pragma once

#include <QString>

// True when remote names a later release than local. Versions are compared as lists of numbers
// (every run of digits is one number, missing numbers count as 0), so "0.14", "0.14.0" and
// "v0.14" are the same release.
bool isNewerVersion(const QString &local, const QString &remote);
