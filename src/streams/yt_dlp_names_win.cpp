/*
 * Supplies the Windows file name, messages and semicolon separator, built once.
 */
#include "yt_dlp_names.h"

const YtDlpNames &ytDlpNames()
{
    static const YtDlpNames names{"yt-dlp.exe", "yt-dlp.exe not found in app folder",
                                  "ERROR: yt-dlp.exe not found", ';'};
    return names;
}
