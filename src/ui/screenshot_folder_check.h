#pragma once

#include <QString>

// Whether screenshots can be saved in a folder the user names: empty when they can (an empty
// name is the user's Pictures folder), else why not, as the end of a sentence ("it is a file,
// not a folder"). A folder that does not exist yet is fine where it can be made: the saver makes
// it. Writing is tried, not judged from permission bits, which say nothing of read-only mounts
// and mean little to an administrator.
QString screenshotFolderProblem(const QString &folder);
