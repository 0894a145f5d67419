#include "dongle_path.h"

#include <algorithm>
#include <cctype>

bool isDonglePath(const std::string &path)
{
    std::string lower = path;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("vid_2611") != std::string::npos &&
           lower.find("pid_1985") != std::string::npos;
}
