#pragma once

#include <cstdarg>
#include <cstdio>

// The checks of the Qt-free test programs that run under wine: each prints one line, and the
// program's exit code says whether all of them held (see cmake/TandemvueWineTests.cmake).
class WineChecks {
public:
    // Returns ok, so that a check can guard the steps that depend on it.
    bool check(bool ok, const char *format, ...)
    {
        va_list args;
        va_start(args, format);
        std::printf("%s: ", ok ? "ok" : "FAIL");
        std::vprintf(format, args);
        std::printf("\n");
        va_end(args);
        std::fflush(stdout);
        if (!ok)
            ++m_failures;
        return ok;
    }

    int exitCode() const
    {
        std::printf("%d failure(s)\n", m_failures);
        return m_failures == 0 ? 0 : 1;
    }

private:
    int m_failures = 0;
};
