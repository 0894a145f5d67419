#include "media_keys_win.h"

#include <windows.h>

namespace {

// Hot-key identifiers of our own, one per key, in the application's range (below 0xC000).
struct Key {
    int id;
    UINT virtualKey;
    WindowsMediaKeys::Command command;
};

const Key kKeys[] = {
    {0x5401, VK_MEDIA_PLAY_PAUSE, WindowsMediaKeys::Command::PlayPause},
    {0x5402, VK_MEDIA_STOP, WindowsMediaKeys::Command::Stop},
    {0x5403, VK_MEDIA_NEXT_TRACK, WindowsMediaKeys::Command::Next},
    {0x5404, VK_MEDIA_PREV_TRACK, WindowsMediaKeys::Command::Previous},
};

} // namespace

int WindowsMediaKeys::registerKeys()
{
    int count = 0;
    for (unsigned i = 0; i < sizeof(kKeys) / sizeof(kKeys[0]); ++i) {
        if (m_registered & (1u << i)) {
            ++count;
            continue;
        }
        // No window: the WM_HOTKEY messages go to this thread's queue.
        if (RegisterHotKey(nullptr, kKeys[i].id, MOD_NOREPEAT, kKeys[i].virtualKey)) {
            m_registered |= 1u << i;
            ++count;
        }
    }
    return count;
}

void WindowsMediaKeys::unregisterKeys()
{
    for (unsigned i = 0; i < sizeof(kKeys) / sizeof(kKeys[0]); ++i)
        if (m_registered & (1u << i))
            UnregisterHotKey(nullptr, kKeys[i].id);
    m_registered = 0;
}

WindowsMediaKeys::~WindowsMediaKeys()
{
    unregisterKeys();
}

WindowsMediaKeys::Command WindowsMediaKeys::commandFor(unsigned message, unsigned long long wParam)
{
    if (message != WM_HOTKEY)
        return Command::None;
    for (const Key &key : kKeys)
        if (wParam == static_cast<unsigned long long>(key.id))
            return key.command;
    return Command::None;
}
