#include "cast_log.h"

Q_LOGGING_CATEGORY(lcCast, "tandemvue.cast")
