#pragma once

// One line for the sync log from code that stays free of Qt (the monitor thread, which the
// Windows test programs run without Qt). The program sends it to the "tandemvue.sync" category
// (sync_log.cpp); a test program supplies its own.
void logSyncNote(const char *what, const char *detail);
