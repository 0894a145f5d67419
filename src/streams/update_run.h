#pragma once

#include <memory>
#include <string>

// Runs yt-dlp's self-update ("-U") as its own process and is polled until it ends. Plain C++ so
// that the Windows backend compiles without Qt. Destroying a run lets go of the process without
// stopping it or waiting for it: an elevated updater cannot be stopped by the player anyway.
class UpdateRun {
public:
    enum class StartOutcome {
        Started,
        // The user declined the elevation prompt.
        Cancelled,
        // The system refused to start it; error holds the system's code.
        StartFailed,
        // Started, but no way to watch it came back.
        NoHandle,
    };
    struct Start {
        StartOutcome outcome = StartOutcome::StartFailed;
        unsigned long error = 0;
    };

    enum class PollState {
        Running,
        Exited,
        // Watching the process failed; error holds the system's code.
        WaitFailed,
        // It ended but its exit code could not be read; error holds the system's code.
        ExitCodeUnreadable,
        Unexpected,
        // A start that had to wait (for the decision whether to elevate) failed; error holds
        // the system's code.
        StartFailed,
    };
    struct Poll {
        PollState state = PollState::Running;
        int exitCode = 0;
        unsigned long error = 0;
    };

    virtual ~UpdateRun() = default;

    // program and folder in UTF-8, absolute.
    virtual Start start(const std::string &program, const std::string &folder) = 0;
    // Never blocks.
    virtual Poll poll() = 0;
    // True once the update runs with administrator rights (false while deciding, or when the
    // user's own rights are enough).
    virtual bool elevated() const = 0;
    // Whether an exit code came from the elevation tool rather than from yt-dlp: the tool's own
    // answers for a refused or dismissed authentication.
    virtual bool elevationCancelled(int exitCode) const = 0;
    virtual bool elevationRefused(int exitCode) const = 0;
    // What the updater printed, in UTF-8, bounded; empty where it cannot be captured.
    virtual std::string output() const = 0;
    // A system error code as the user is shown it.
    virtual std::string describeError(unsigned long error) const = 0;
};

std::unique_ptr<UpdateRun> makeUpdateRun();
