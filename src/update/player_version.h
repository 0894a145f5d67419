#pragma once

#include <QString>

// The player's own version as shown and compared: the application version, trimmed.
QString playerVersion();
