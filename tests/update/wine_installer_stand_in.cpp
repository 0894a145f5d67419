// Stands in for the downloaded installer under wine: writes how many arguments it got and its
// working directory to "installer-started.txt" in that directory.
#include "wine_files.h"

#include <string>

int wmain(int argc, wchar_t **)
{
    return wine_files::write(L"installer-started.txt",
                             std::to_string(argc - 1) + "\n" +
                                 wine_files::utf8(wine_files::currentFolder()) + "\n")
               ? 0
               : 1;
}
