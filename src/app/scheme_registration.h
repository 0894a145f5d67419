#pragma once

#include <QString>

// The form in which two directories are compared: trimmed, backslash separators, no trailing
// separators, lower case.
QString normalizeDir(const QString &dir);

// Registers the program for links of scheme ("corvalis" when empty) on a short-lived worker
// thread and records the program's directory in the settings store. Returns at once.
void ensureCorvalisProtocolRegisteredAsync(const QString &scheme);
