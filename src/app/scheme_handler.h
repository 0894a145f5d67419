#pragma once

#include <string>

// Makes this program the current user's handler of links of one URL scheme, unless the
// registration already starts exePath from the directory whose comparison form is
// exeDirComparison. All texts are UTF-8. Runs on a worker thread and reports nothing: a failed
// registration is simply tried again at the next start.
void registerSchemeHandler(const std::string &scheme, const std::string &exePath,
                           const std::string &exeDirComparison);
