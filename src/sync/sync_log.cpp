/*
 * Defines the sync logging category and writes plain-text notes to it.
 */
#include "sync_log.h"

#include "sync_note.h"

Q_LOGGING_CATEGORY(lcSync, "tandemvue.sync")

void logSyncNote(const char *what, const char *detail)
{
    qCInfo(lcSync).noquote() << what << detail;
}
