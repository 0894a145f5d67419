#pragma once

#include "update_run.h"

#include <memory>

// How a shell start that failed with a system error code is reported: ERROR_CANCELLED (1223) is
// the user declining the elevation prompt, anything else a failure to start.
UpdateRun::StartOutcome startOutcomeForShellError(unsigned long error);

// Windows: yt-dlp's self-update through the shell, with the "runas" verb (the user confirms the
// elevation prompt) unless the user may replace the file anyway. Watched by polling the process
// handle with a zero timeout.
class WindowsUpdateRun : public UpdateRun {
public:
    WindowsUpdateRun() = default;
    ~WindowsUpdateRun() override;

    Start start(const std::string &program, const std::string &folder) override;
    Poll poll() override;
    bool elevated() const override { return m_elevated; }
    bool elevationCancelled(int) const override { return false; }
    bool elevationRefused(int) const override { return false; }
    std::string output() const override { return {}; }
    std::string describeError(unsigned long error) const override;

private:
    void *m_process = nullptr;
    bool m_elevated = false;
};
