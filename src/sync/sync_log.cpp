#include "sync_log.h"

Q_LOGGING_CATEGORY(lcSync, "tandemvue.sync")
