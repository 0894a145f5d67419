/*
 * Supplies the Linux file name, messages and colon separator, built once.
 */
#include "yt_dlp_names.h"

const YtDlpNames &ytDlpNames()
{
    static const YtDlpNames names{"yt-dlp", "yt-dlp not found in app folder or PATH",
                                  "ERROR: yt-dlp not found", ':'};
    return names;
}
