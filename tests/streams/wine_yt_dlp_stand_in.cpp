// Stands in for yt-dlp.exe under wine: writes its arguments and working directory to
// "started.txt" in that directory, waits while "hold" lies beside it, then exits with the number
// in "exit-code.txt" beside it (0 without one), after writing "ended.txt" beside it.
#include "wine_files.h"

#include <cstdlib>
#include <string>

int wmain(int argc, wchar_t **argv)
{
    const std::wstring folder = wine_files::ownFolder();
    std::wstring args;
    for (int i = 1; i < argc; ++i)
        args += (i > 1 ? L" " : L"") + std::wstring(argv[i]);
    wine_files::write(L"started.txt", wine_files::utf8(args) + "\n" +
                                          wine_files::utf8(wine_files::currentFolder()) + "\n");
    for (int i = 0; i < 400 && wine_files::exists(folder + L"\\hold"); ++i)
        Sleep(50);
    wine_files::write(folder + L"\\ended.txt", "1");
    return std::atoi(wine_files::read(folder + L"\\exit-code.txt").c_str());
}
