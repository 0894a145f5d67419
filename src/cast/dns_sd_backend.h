#pragma once

#include <cstdint>
#include <memory>
#include <string>

// One DNS-SD service registration with the platform's responder. Plain C++ so that the Windows
// backend builds without Qt. Implementations may complete (or fail) asynchronously on a thread
// of their own; isRegistered is safe to call from any thread.
class DnsSdBackend {
public:
    virtual ~DnsSdBackend() = default;

    // Advertises instanceName (UTF-8) of type serviceType (for example "_x._tcp") in the
    // "local" domain at port, on every interface, with no TXT properties and no addresses of its
    // own; a previous registration is withdrawn first. True when the responder accepted the
    // request; a later failure clears isRegistered.
    virtual bool registerService(const std::string &instanceName, const std::string &serviceType,
                                 std::uint16_t port) = 0;
    virtual bool isRegistered() const = 0;
};

// The backend of this platform; one that always fails where there is none.
std::unique_ptr<DnsSdBackend> createDnsSdBackend();
