/*
 * Starts the updater through the shell and watches it by its process handle. start() finds out by
 * really opening files whether the user may replace the program, and picks the verb from that. The
 * handle stays in m_process until poll() sees something other than a timeout, or until the
 * destructor closes it. An end is therefore reported once, and a later poll() gets Unexpected.
 */
#include "update_run_win.h"

#include <windows.h>

#include <shellapi.h>

#include <string>

namespace {

std::wstring wide(const std::string &utf8)
{
    // A length of zero makes MultiByteToWideChar fail, so empty text is answered here. Below, the
    // first call only measures and the second fills the buffer.
    if (utf8.empty())
        return {};
    const int n =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}

bool fileWritable(const std::wstring &path)
{
    // OPEN_EXISTING leaves the content untouched, and sharing everything avoids a refusal merely
    // because another process is reading the file.
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

// yt-dlp replaces itself by writing a new file beside the old one.
bool folderWritable(const std::wstring &folder)
{
    // The process id keeps two players from colliding. CREATE_NEW fails rather than open an
    // existing file, and closing the handle deletes the probe.
    const std::wstring probe =
        folder + L"\\.tandemvue-write-check-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    CloseHandle(h);
    return true;
}

} // namespace

UpdateRun::StartOutcome startOutcomeForShellError(unsigned long error)
{
    return error == ERROR_CANCELLED ? UpdateRun::StartOutcome::Cancelled
                                    : UpdateRun::StartOutcome::StartFailed;
}

WindowsUpdateRun::~WindowsUpdateRun()
{
    if (m_process)
        CloseHandle(static_cast<HANDLE>(m_process));
}

UpdateRun::Start WindowsUpdateRun::start(const std::string &program, const std::string &folder)
{
    const std::wstring file = wide(program);
    const std::wstring directory = wide(folder);
    // Either refusal is enough to elevate; if the file is not writable, the folder probe is not
    // even created.
    m_elevated = !(fileWritable(file) && folderWritable(directory));

    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    // No error box of the shell's own: it would block the player on a missing file, and every
    // failure is reported in the dialog. The elevation prompt still shows.
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = nullptr;
    info.lpVerb = m_elevated ? L"runas" : L"open";
    info.lpFile = file.c_str();
    info.lpParameters = L"-U";
    info.lpDirectory = directory.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        // Read at once, before another system call can replace the code.
        const DWORD error = GetLastError();
        return {startOutcomeForShellError(error), error};
    }
    // The shell can succeed without launching a new process, and then gives no handle even though
    // one was requested.
    if (!info.hProcess)
        return {StartOutcome::NoHandle, 0};
    m_process = info.hProcess;
    return {StartOutcome::Started, 0};
}

UpdateRun::Poll WindowsUpdateRun::poll()
{
    if (!m_process)
        return {PollState::Unexpected, 0, 0};
    const HANDLE process = static_cast<HANDLE>(m_process);
    // The exit code is read only after the wait succeeds, because GetExitCodeProcess reports 259
    // for a running process and that could also be a real exit code.
    const DWORD r = WaitForSingleObject(process, 0);
    if (r == WAIT_TIMEOUT)
        return {PollState::Running, 0, 0};
    Poll result;
    if (r == WAIT_FAILED) {
        result = {PollState::WaitFailed, 0, GetLastError()};
    } else if (r == WAIT_OBJECT_0) {
        DWORD code = 0;
        if (GetExitCodeProcess(process, &code))
            result = {PollState::Exited, static_cast<int>(code), 0};
        else
            result = {PollState::ExitCodeUnreadable, 0, GetLastError()};
    } else {
        result = {PollState::Unexpected, 0, 0};
    }
    // Closed only after the error codes above are read, and cleared so that the destructor does
    // not close it a second time.
    CloseHandle(process);
    m_process = nullptr;
    return result;
}

std::string WindowsUpdateRun::describeError(unsigned long error) const
{
    return "Windows error: " + std::to_string(error);
}

std::unique_ptr<UpdateRun> makeUpdateRun()
{
    return std::make_unique<WindowsUpdateRun>();
}
