#pragma once

// What the yt-dlp program file is called on this platform and the texts that name it. Plain C++
// so that the Windows side compiles without Qt.
struct YtDlpNames {
    // The program file beside the player's executable and on the search path.
    const char *fileName;
    // The probe's answer when no copy was found.
    const char *probeNotFound;
    // The update's answer when no copy was found.
    const char *updateNotFound;
    // Separates the entries of the engine's yt-dlp search list.
    char engineListSeparator;
};

const YtDlpNames &ytDlpNames();
