#include "ui_log.h"

Q_LOGGING_CATEGORY(lcUi, "tandemvue.ui")
