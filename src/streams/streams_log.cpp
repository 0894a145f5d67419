/*
 * Defines the logging category that the streams code writes under.
 */
#include "streams_log.h"

Q_LOGGING_CATEGORY(lcStreams, "tandemvue.streams")
