#include "dns_sd_backend.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include "windows_dns_sd_win.h"
#elif defined(Q_OS_LINUX)
#include "avahi_dns_sd_linux.h"
#endif

#if !defined(Q_OS_WIN) && !defined(Q_OS_LINUX)
namespace {

// Where the platform has no responder we support, discovery simply fails and casting goes on
// for clients that know the address.
class UnavailableDnsSd : public DnsSdBackend {
public:
    bool registerService(const std::string &, const std::string &, std::uint16_t) override
    {
        return false;
    }
    bool isRegistered() const override { return false; }
};

} // namespace
#endif

std::unique_ptr<DnsSdBackend> createDnsSdBackend()
{
#if defined(Q_OS_WIN)
    return std::make_unique<WindowsDnsSd>();
#elif defined(Q_OS_LINUX)
    return std::make_unique<AvahiDnsSd>();
#else
    return std::make_unique<UnavailableDnsSd>();
#endif
}
