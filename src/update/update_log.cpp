/*
 * Defines the logging category by which update messages can be filtered.
 */
#include "update_log.h"

Q_LOGGING_CATEGORY(lcUpdate, "tandemvue.update")
