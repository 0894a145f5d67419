#pragma once

#include "update_run.h"

#include <sys/types.h>

// Linux: runs "yt-dlp -U" directly when the user may replace the file, or when a package manager
// owns the copy (yt-dlp then says itself what to use instead, and elevating would only let it
// fight the package manager); otherwise through pkexec. Output goes to an unlinked temporary
// file, so the updater never blocks on a pipe nobody reads once the player lets go of it.
class LinuxUpdateRun : public UpdateRun {
public:
    LinuxUpdateRun() = default;
    ~LinuxUpdateRun() override;

    Start start(const std::string &program, const std::string &folder) override;
    Poll poll() override;
    bool elevated() const override { return m_elevated; }
    bool elevationCancelled(int exitCode) const override;
    bool elevationRefused(int exitCode) const override;
    std::string output() const override;
    std::string describeError(unsigned long error) const override;

private:
    enum class Phase { Idle, CheckingOwner, Updating, Done };

    bool spawn(const char *const argv[], bool captureOutput, unsigned long *error);
    bool spawnUpdater(bool elevate, unsigned long *error);

    Phase m_phase = Phase::Idle;
    pid_t m_pid = -1;
    int m_outputFd = -1;
    bool m_elevated = false;
    std::string m_program;
    std::string m_realProgram;
    std::string m_folder;
};
