// DNS-SD registration through the Windows backend where the system's DNS-SD calls may be
// missing (wine has none): registering answers at once, with the failure or the success, the
// flag agrees with the answer, and destroying the advertiser is clean either way.
#include "windows_dns_sd_win.h"
#include "wine_check.h"

#include <windows.h>

#include <chrono>
#include <memory>

namespace {

WineChecks checks;

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int wmain()
{
    const bool systemHasDnsSd = [] {
        HMODULE module = LoadLibraryExW(L"dnsapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        return module && GetProcAddress(module, "DnsServiceRegister") &&
               GetProcAddress(module, "DnsServiceConstructInstance");
    }();
    std::printf("the system %s DNS-SD registration\n", systemHasDnsSd ? "has" : "lacks");

    for (int round = 1; round <= 2; ++round) {
        auto advertiser = std::make_unique<WindowsDnsSd>();
        checks.check(!advertiser->isRegistered(), "round %d: nothing registered at first", round);
        const auto start = std::chrono::steady_clock::now();
        const bool first =
            advertiser->registerService("Tandemvue (WINE)", "_veltraneplayer._tcp", 8887);
        // Registering again replaces the first registration.
        const bool second =
            advertiser->registerService("Tandemvue (WINE)", "_veltraneplayer._tcp", 8887);
        checks.check(secondsSince(start) < 10.0, "round %d: both registrations answered in %.2f s",
                     round, secondsSince(start));
        checks.check(first == systemHasDnsSd && second == systemHasDnsSd,
                     "round %d: registration %s", round,
                     systemHasDnsSd ? "accepted" : "fails without the system's DNS-SD");
        if (!second)
            checks.check(!advertiser->isRegistered(),
                         "round %d: a failed registration is not "
                         "registered",
                         round);
        // A crash or hang here fails the program as a whole.
        advertiser.reset();
        std::printf("round %d: the advertiser is gone\n", round);
    }
    {
        WindowsDnsSd unused;
    }
    std::printf("an advertiser that never registered went quietly\n");
    return checks.exitCode();
}
