/*
 * Starts the updater with posix_spawn, directly or through pkexec, and reaps it with a waitpid
 * that does not block. When the user cannot replace the file, the first child is dpkg-query
 * instead, and poll() turns its exit code into the choice to elevate and then spawns the updater,
 * so one run may watch two processes in turn. m_pid holds the current child and m_phase says which
 * it is. start() has to come before poll(), and once poll() has reported an end or a failure,
 * further polls get Unexpected.
 */
#include "update_run_linux.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// pkexec's own exit codes.
constexpr int kPkexecDismissed = 126;
constexpr int kPkexecNotAuthorised = 127;
// output() reads from the start of the file, so this keeps the first 262144 bytes and drops what
// follows.
constexpr long kOutputLimit = 256 * 1024;

bool writable(const std::string &path)
{
    return ::access(path.c_str(), W_OK) == 0;
}

// The file yt-dlp replaces, and what the package database knows it by, is the link's target: on
// a merged-/usr system /bin/yt-dlp is the package's /usr/bin/yt-dlp.
std::string resolved(const std::string &path)
{
    // With a null buffer realpath allocates the result itself, hence the free() below. It fails
    // for a path that does not exist, which is then used unchanged.
    char *real = ::realpath(path.c_str(), nullptr);
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

std::string folderOf(const std::string &path)
{
    // "/usr/bin/yt-dlp" has its last slash at 8 and gives "/usr/bin"; "/yt-dlp" has it at 0, and
    // the minimum length of 1 keeps "/" rather than an empty string.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string(".")
                                      : path.substr(0, std::max<size_t>(slash, 1));
}

int temporaryOutputFile()
{
    const char *runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern =
        std::string(runtime && *runtime ? runtime : "/tmp") + "/tandemvue-yt-dlp-update-XXXXXX";
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0 && runtime) {
        // mkostemp writes into the pattern, so the second try needs one with its X's intact.
        pattern = "/tmp/tandemvue-yt-dlp-update-XXXXXX";
        fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    }
    if (fd >= 0)
        ::unlink(pattern.c_str());
    return fd;
}

} // namespace

LinuxUpdateRun::~LinuxUpdateRun()
{
    // The process is let go as it is; the kernel keeps the output file for it.
    if (m_outputFd >= 0)
        ::close(m_outputFd);
}

bool LinuxUpdateRun::spawn(const char *const argv[], bool captureOutput, unsigned long *error)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (captureOutput) {
        // Both streams share one open file and so one write position: errors and normal output
        // follow each other instead of overwriting. The duplicates stay open across exec although
        // m_outputFd itself is close-on-exec.
        posix_spawn_file_actions_adddup2(&actions, m_outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, m_outputFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The updater is run from its own folder, as its documentation expects.
    if (captureOutput && !m_folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, m_folder.c_str());
    // The error number is the return value, not errno. A name without a slash, such as pkexec, is
    // looked up on PATH.
    const int rc = ::posix_spawnp(&m_pid, argv[0], &actions, nullptr,
                                  const_cast<char *const *>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        // poll() refuses a negative pid; passed to waitpid, -1 would mean any child of the player.
        m_pid = -1;
        *error = static_cast<unsigned long>(rc);
        return false;
    }
    return true;
}

bool LinuxUpdateRun::spawnUpdater(bool elevate, unsigned long *error)
{
    m_elevated = elevate;
    m_phase = Phase::Updating;
    if (elevate) {
        const char *argv[] = {"pkexec", m_program.c_str(), "-U", nullptr};
        return spawn(argv, true, error);
    }
    const char *argv[] = {m_program.c_str(), "-U", nullptr};
    return spawn(argv, true, error);
}

UpdateRun::Start LinuxUpdateRun::start(const std::string &program, const std::string &folder)
{
    m_program = program;
    m_folder = folder;
    m_outputFd = temporaryOutputFile();
    if (m_outputFd < 0)
        return {StartOutcome::StartFailed, static_cast<unsigned long>(errno)};
    unsigned long error = 0;
    m_realProgram = resolved(program);
    // Both tests use the link's target, since a link in a writable folder says nothing about the
    // file that gets replaced.
    if (writable(m_realProgram) && writable(folderOf(m_realProgram))) {
        if (!spawnUpdater(false, &error))
            return {StartOutcome::StartFailed, error};
        return {StartOutcome::Started, 0};
    }
    // Whether a package owns the file decides between running it as the user and elevating.
    m_phase = Phase::CheckingOwner;
    const char *argv[] = {"dpkg-query", "-S", m_realProgram.c_str(), nullptr};
    if (!spawn(argv, false, &error)) {
        // No package database to ask: the file simply belongs to someone else.
        if (!spawnUpdater(true, &error))
            return {StartOutcome::StartFailed, error};
    }
    return {StartOutcome::Started, 0};
}

UpdateRun::Poll LinuxUpdateRun::poll()
{
    if (m_phase == Phase::Done || m_phase == Phase::Idle || m_pid < 0)
        return {PollState::Unexpected, 0, 0};
    int status = 0;
    // A child can be reaped only once, so each path below either ends the phase or puts a new
    // child in m_pid.
    const pid_t r = ::waitpid(m_pid, &status, WNOHANG);
    if (r == 0)
        return {PollState::Running, 0, 0};
    if (r < 0) {
        m_phase = Phase::Done;
        return {PollState::WaitFailed, 0, static_cast<unsigned long>(errno)};
    }
    // A death by signal is folded into the exit code as shells do it: signal 9 gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (m_phase == Phase::CheckingOwner) {
        unsigned long error = 0;
        // dpkg-query exits with 0 when a package owns the file, so 0 runs the updater as the user
        // and 1 elevates. The caller sees Running across the switch.
        if (!spawnUpdater(code != 0, &error)) {
            m_phase = Phase::Done;
            return {PollState::StartFailed, 0, error};
        }
        return {PollState::Running, 0, 0};
    }
    m_phase = Phase::Done;
    return {PollState::Exited, code, 0};
}

bool LinuxUpdateRun::elevationCancelled(int exitCode) const
{
    // Without pkexec, 126 would be the updater's own exit code, so m_elevated must be checked too.
    return m_elevated && exitCode == kPkexecDismissed;
}

bool LinuxUpdateRun::elevationRefused(int exitCode) const
{
    return m_elevated && exitCode == kPkexecNotAuthorised;
}

std::string LinuxUpdateRun::output() const
{
    if (m_outputFd < 0)
        return {};
    std::string text(static_cast<size_t>(kOutputLimit), '\0');
    // pread leaves the file position alone; the child shares it, and moving it would change where
    // its next output lands.
    const ssize_t n = ::pread(m_outputFd, text.data(), text.size(), 0);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return text;
}

std::string LinuxUpdateRun::describeError(unsigned long error) const
{
    return std::strerror(static_cast<int>(error));
}

std::unique_ptr<UpdateRun> makeUpdateRun()
{
    return std::make_unique<LinuxUpdateRun>();
}
