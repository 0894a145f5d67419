#pragma once

#include "dns_sd_backend.h"

#include <atomic>
#include <memory>

// DNS-SD through the system's DNS service (DnsServiceRegister). The completion callback runs
// on a thread of that service; it reaches the backend only through a shared flag, so that a
// completion arriving after the backend is gone (the final deregistration's, for one) touches
// nothing that was freed.
class WindowsDnsSd : public DnsSdBackend {
public:
    WindowsDnsSd();
    ~WindowsDnsSd() override;

    bool registerService(const std::string &instanceName, const std::string &serviceType,
                         std::uint16_t port) override;
    bool isRegistered() const override;

    struct Registration; // the system's request, kept for deregistration

private:
    void release();

    std::unique_ptr<Registration> m_registration;
    // Shared with the completion callback; outlives this object while callbacks may run.
    std::shared_ptr<std::atomic<bool>> m_registered;
};
