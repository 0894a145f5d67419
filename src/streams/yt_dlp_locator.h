#pragma once

#include <QString>

// Where the player finds yt-dlp: the copy beside its own executable, else the first one on the
// search path. The probe, the update and the playback engine all use this one answer, so the
// version shown is the version that plays.
struct YtDlpLocation {
    // Absolute path of the program; empty when none was found.
    QString program;
    // The folder to run it in (the program's own folder).
    QString folder;
    bool found() const { return !program.isEmpty(); }
};

// appDir: the player's executable folder; searchPath: the PATH variable's value.
YtDlpLocation findYtDlp(const QString &appDir, const QString &searchPath);
// The same for this process (application folder and PATH).
YtDlpLocation findYtDlp();

// The full path of the program to run, or the bare name "yt-dlp" when none was found (callers
// take the bare name to mean yt-dlp is not installed). workingDir, when given, receives the
// program's folder, or is cleared.
QString locateYtDlp(QString *workingDir = nullptr);
