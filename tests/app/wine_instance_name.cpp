// The single-instance server name is the user's own: different users get different pipe names,
// the same user always the same one, and the running user's name is a pipe that can be served.
#include "user_instance_name.h"
#include "wine_check.h"

#include <windows.h>

#include <string>

namespace {

// Checks the server name first as a rule on fixed pairs of user keys, then with the key of the
// user running the test. The second part serves a real pipe under the name and opens it as a
// client would. Both parts report to the shared checks object, which gives the exit code.
WineChecks checks;

// Used for messages only. Characters beyond ASCII become '?', so two different names can print
// alike; comparisons are made on the wide strings.
std::string narrow(const std::wstring &text)
{
    std::string out;
    for (wchar_t c : text)
        out += c < 128 ? char(c) : '?';
    return out;
}

void checkNamesPerUser()
{
    const std::wstring base = L"Veltrane_Tandemvue_Windows_Instance_v1";
    struct Row {
        const wchar_t *first;
        const wchar_t *second;
        bool same;
    } rows[] = {
        {L"S-1-5-21-1004336348-1177238915-682003330-1001",
         L"S-1-5-21-1004336348-1177238915-682003330-1002", false},
        {L"S-1-5-21-0-0-0-1000", L"S-1-5-21-0-0-0-1000", true},
        {L"alice", L"bob", false},
        {L"Anna Maria", L"anna maria", false},
    };
    for (const Row &row : rows) {
        const std::wstring a = instanceServerName(row.first);
        const std::wstring b = instanceServerName(row.second);
        // One comparison covers both directions: a row fails when equal keys give different names
        // and when different keys give the same one. "Anna Maria" and "anna maria" must differ, so
        // letter case has to count.
        checks.check((a == b) == row.same, "[%s] and [%s] get %s names", narrow(row.first).c_str(),
                     narrow(row.second).c_str(), row.same ? "the same" : "different");
        // Strictly longer than the base, so a name that dropped the user's part would fail here.
        checks.check(a.compare(0, base.size(), base) == 0 && a.size() > base.size(),
                     "[%s] is the base name with the user: %s", narrow(row.first).c_str(),
                     narrow(a).c_str());
    }
    checks.check(instanceServerName(L"") == base, "no user key leaves the base name");
    // A backslash is not allowed in the part of a pipe's path after \\.\pipe\, so the key cannot
    // be appended as it stands.
    checks.check(instanceServerName(L"DOMAIN\\user").find(L'\\') == std::wstring::npos,
                 "a key with a backslash still makes one pipe name");
}

void checkRunningUser()
{
    const std::wstring key = currentUserKey();
    checks.check(key.compare(0, 4, L"S-1-") == 0, "the running user's key is a SID: %s",
                 narrow(key).c_str());
    const std::wstring name = instanceServerName(key);
    checks.check(name != instanceServerName(L"S-1-5-21-1-2-3-4242"),
                 "another user's name differs from the running user's");
    // The key is fetched a second time, so this covers currentUserKey as well as the naming.
    checks.check(name == instanceServerName(currentUserKey()), "the name is stable for the user");

    // The name serves as a pipe that a second start of the same user reaches by that name.
    const std::wstring pipe = L"\\\\.\\pipe\\" + name;
    // The pipe must exist before the client opens it, and duplex access is what lets the client
    // ask for both reading and writing.
    HANDLE server = CreateNamedPipeW(pipe.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE,
                                     PIPE_UNLIMITED_INSTANCES, 0, 0, 0, nullptr);
    if (checks.check(server != INVALID_HANDLE_VALUE, "a pipe of that name can be served")) {
        HANDLE client = CreateFileW(pipe.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
        checks.check(client != INVALID_HANDLE_VALUE, "the same user reaches it by name");
        if (client != INVALID_HANDLE_VALUE)
            CloseHandle(client);
        // Closed only after the client's attempt: the pipe's name goes away with its last server
        // handle.
        CloseHandle(server);
    }
}

} // namespace

int wmain()
{
    checkNamesPerUser();
    checkRunningUser();
    return checks.exitCode();
}
