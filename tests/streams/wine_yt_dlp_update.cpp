// yt-dlp's self-update through the Windows shell: a stand-in yt-dlp.exe is started with "-U" in
// its own folder, the poll reads its exit code back without blocking, a missing program reports
// the system's error, and the user declining the elevation prompt counts as a cancel.
#include "update_run_win.h"
#include "wine_check.h"
#include "wine_files.h"

#include <windows.h>

#include <string>

namespace {

using wine_files::utf8;

WineChecks checks;

// A copy of the stand-in as yt-dlp.exe in a folder of its own; empty on failure.
std::wstring ytDlpFolder(const std::wstring &name, int exitCode)
{
    const std::wstring folder = wine_files::freshTempFolder(name);
    if (folder.empty() ||
        !CopyFileW((wine_files::ownFolder() + L"\\wine_yt_dlp_stand_in.exe").c_str(),
                   (folder + L"\\yt-dlp.exe").c_str(), FALSE) ||
        !wine_files::write(folder + L"\\exit-code.txt", std::to_string(exitCode)))
        return {};
    return folder;
}

// Polls the way the updater's timer does, until the run is no longer running.
UpdateRun::Poll pollToEnd(WindowsUpdateRun &run, int *runningPolls = nullptr)
{
    for (int i = 0; i < 300; ++i) {
        const UpdateRun::Poll poll = run.poll();
        if (poll.state != UpdateRun::PollState::Running)
            return poll;
        if (runningPolls)
            ++*runningPolls;
        Sleep(50);
    }
    return {UpdateRun::PollState::Running, 0, 0};
}

void checkExitCodesReadBack()
{
    struct Row {
        const wchar_t *folder;
        int exitCode;
        // Held open by this test without write sharing, so the user cannot replace it now.
        bool locked;
    } rows[] = {
        {L"tv_yt_dlp_ok", 0, false},
        {L"tv_yt_dlp_failed", 1, false},
        {L"tv yt-dlp \u00e9t\u00e9", 3, false},
        {L"tv_yt_dlp_locked", 2, true},
    };
    for (const Row &row : rows) {
        const std::wstring folder = ytDlpFolder(row.folder, row.exitCode);
        const std::string name = utf8(row.folder);
        if (!checks.check(!folder.empty(), "[%s] stand-in copied", name.c_str()))
            continue;
        const std::wstring program = folder + L"\\yt-dlp.exe";
        const HANDLE lock =
            row.locked ? CreateFileW(program.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)
                       : INVALID_HANDLE_VALUE;
        if (row.locked && !checks.check(lock != INVALID_HANDLE_VALUE, "[%s] locked", name.c_str()))
            continue;
        WindowsUpdateRun run;
        const UpdateRun::Start started = run.start(utf8(program), utf8(folder));
        if (!checks.check(started.outcome == UpdateRun::StartOutcome::Started,
                          "[%s] started (outcome %d, error %lu)", name.c_str(),
                          int(started.outcome), started.error))
            continue;
        checks.check(run.elevated() == row.locked, "[%s] %s", name.c_str(),
                     row.locked ? "a file the user cannot replace asks for elevation"
                                : "a file the user may replace runs without elevation");
        const UpdateRun::Poll poll = pollToEnd(run);
        checks.check(poll.state == UpdateRun::PollState::Exited && poll.exitCode == row.exitCode,
                     "[%s] the poll reads exit code %d back (state %d, code %d)", name.c_str(),
                     row.exitCode, int(poll.state), poll.exitCode);
        const std::string seen = wine_files::read(folder + L"\\started.txt");
        checks.check(seen == "-U\n" + utf8(folder) + "\n", "[%s] ran with -U in its own folder: %s",
                     name.c_str(), wine_files::flat(seen).c_str());
        checks.check(run.poll().state == UpdateRun::PollState::Unexpected,
                     "[%s] a poll after the end has no process left to watch", name.c_str());
        if (lock != INVALID_HANDLE_VALUE)
            CloseHandle(lock);
        wine_files::removeFolder(folder);
    }
}

// Starts the stand-in so that it keeps running until "hold" goes away.
bool startHeld(WindowsUpdateRun &run, const std::wstring &folder)
{
    return !folder.empty() && wine_files::write(folder + L"\\hold", "1") &&
           run.start(utf8(folder + L"\\yt-dlp.exe"), utf8(folder)).outcome ==
               UpdateRun::StartOutcome::Started &&
           wine_files::waitForFile(folder + L"\\started.txt", 10000);
}

void checkPollNeverBlocks()
{
    const std::wstring folder = ytDlpFolder(L"tv_yt_dlp_hold", 4);
    WindowsUpdateRun run;
    if (!checks.check(startHeld(run, folder), "held stand-in is running"))
        return;
    const UpdateRun::Poll running = run.poll();
    checks.check(running.state == UpdateRun::PollState::Running,
                 "a poll while it runs returns with running (state %d)", int(running.state));
    DeleteFileW((folder + L"\\hold").c_str());
    const UpdateRun::Poll poll = pollToEnd(run);
    checks.check(poll.state == UpdateRun::PollState::Exited && poll.exitCode == 4,
                 "once released the poll reads exit code 4 (state %d, code %d)", int(poll.state),
                 poll.exitCode);
    wine_files::removeFolder(folder);
}

// Closing the dialog lets go of the updater; the updater itself goes on to its end.
void checkDestroyedRunLeavesUpdater()
{
    const std::wstring folder = ytDlpFolder(L"tv_yt_dlp_let_go", 0);
    {
        WindowsUpdateRun run;
        if (!checks.check(startHeld(run, folder), "stand-in to let go of is running"))
            return;
    }
    DeleteFileW((folder + L"\\hold").c_str());
    checks.check(wine_files::waitForFile(folder + L"\\ended.txt", 10000),
                 "the updater runs to its end after the run is destroyed");
    Sleep(200);
    wine_files::removeFolder(folder);
}

void checkMissingProgram()
{
    WindowsUpdateRun run;
    const UpdateRun::Start started =
        run.start("C:\\tv-nonexistent-folder\\yt-dlp.exe", "C:\\tv-nonexistent-folder");
    checks.check(started.outcome == UpdateRun::StartOutcome::StartFailed && started.error != 0,
                 "a missing program fails to start with the system's code (outcome %d, error %lu)",
                 int(started.outcome), started.error);
    const std::string text = run.describeError(started.error);
    checks.check(text == "Windows error: " + std::to_string(started.error),
                 "the code is shown as \"Windows error: %lu\": %s", started.error, text.c_str());
    checks.check(run.poll().state == UpdateRun::PollState::Unexpected,
                 "a failed start leaves nothing to poll");
}

void checkShellErrorMapping()
{
    struct Row {
        unsigned long error;
        UpdateRun::StartOutcome outcome;
    } rows[] = {
        {1223, UpdateRun::StartOutcome::Cancelled},   // the user declined the prompt
        {2, UpdateRun::StartOutcome::StartFailed},    // file not found
        {5, UpdateRun::StartOutcome::StartFailed},    // access denied
        {740, UpdateRun::StartOutcome::StartFailed},  // elevation required
        {1222, UpdateRun::StartOutcome::StartFailed}, // a neighbour of the cancel code
    };
    for (const Row &row : rows)
        checks.check(startOutcomeForShellError(row.error) == row.outcome,
                     "shell error %lu maps to outcome %d", row.error, int(row.outcome));
}

} // namespace

int wmain()
{
    checkShellErrorMapping();
    checkExitCodesReadBack();
    checkPollNeverBlocks();
    checkDestroyedRunLeavesUpdater();
    checkMissingProgram();
    return checks.exitCode();
}
