#include "account_log.h"

Q_LOGGING_CATEGORY(lcAccount, "tandemvue.account", QtInfoMsg)
