// The Windows entry point: the process command line becomes argc/argv (UTF-8) for runPlayer.
// Qt reads its own Unicode argument list afterwards, so nothing is lost in the conversion.
#include "run_player.h"

#include <windows.h>

#include <shellapi.h>

#include <string>
#include <vector>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> storage;
    for (int i = 0; wide && i < argc; ++i) {
        const int bytes =
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(bytes > 0 ? bytes - 1 : 0, '\0');
        if (bytes > 1)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, text.data(), bytes, nullptr, nullptr);
        storage.push_back(std::move(text));
    }
    if (wide)
        LocalFree(wide);
    std::vector<char *> argv;
    for (std::string &text : storage)
        argv.push_back(text.data());
    argv.push_back(nullptr);
    return runPlayer(static_cast<int>(storage.size()), argv.data());
}
