#pragma once

#include <QString>

class QMimeData;

// Rules for the paths and addresses a user types, pastes, drops or picks. Kept free of widgets
// so that every entry point (field, paste, drops, dialog, hand-off, cast) shares them.

// Trims white space and one pair of surrounding quotes (as file managers copy paths).
QString cleanInput(const QString &text);

// True when the text reads as a valid address and, if it names a local file, that file exists.
bool isLoadableInput(const QString &text);

// A subtitle file by its name (srt, ass, ssa, vtt, sub in any letter case): it goes to the
// video that plays rather than replacing it.
bool isSubtitleFileName(const QString &path);

// The name of the local file the text names when that file does not exist (its last path
// component, or the whole text when it has none); empty for anything else.
QString missingLocalFileName(const QString &text);

// The absolute folder of the local file the text names, when that folder exists; else empty.
// The file itself need not exist.
QString existingLocalFolderOf(const QString &text);

// Where the open-file dialog starts: the remembered folder, else the folder of the last input,
// else home. A remembered folder that has vanished and has no replacement is kept as it is.
QString openDialogStartFolder(const QString &lastOpenDir, const QString &lastUrl,
                              const QString &homeFolder);

// The text a drop would open: the first URL (a local path for local files, else the full
// address), or the trimmed dropped text. Empty when the payload carries nothing usable.
QString droppedText(const QMimeData *mime);
