#pragma once

#include <QString>

// The player's own version as start-up sets it on the application object, trimmed.
QString playerVersion();
