#include "windows_dns_sd_win.h"

// Order matters: winsock2 before windows, and windns needs both.
#include <winsock2.h>

#include <windows.h>

#include <windns.h>

#include <mutex>
#include <string>
#include <unordered_map>

#ifndef DNS_REQUEST_PENDING
#define DNS_REQUEST_PENDING 9506
#endif

namespace {

// The DNS-SD calls arrived late in Windows' DNS API and wine has them only as stubs that abort
// the process: looked up at run time, a system without them fails the registration instead of
// the program's start.
struct DnsSdCalls {
    decltype(&DnsServiceConstructInstance) constructInstance = nullptr;
    decltype(&DnsServiceRegister) registerService = nullptr;
    decltype(&DnsServiceDeRegister) deregisterService = nullptr;
    decltype(&DnsServiceFreeInstance) freeInstance = nullptr;

    bool available() const
    {
        return constructInstance && registerService && deregisterService && freeInstance;
    }
};

template <typename Function> void resolve(HMODULE module, const char *name, Function *function)
{
    *function = reinterpret_cast<Function>(reinterpret_cast<void *>(GetProcAddress(module, name)));
}

const DnsSdCalls &dnsSd()
{
    static const DnsSdCalls calls = [] {
        DnsSdCalls c;
        HMODULE module = LoadLibraryExW(L"dnsapi.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (module) {
            resolve(module, "DnsServiceConstructInstance", &c.constructInstance);
            resolve(module, "DnsServiceRegister", &c.registerService);
            resolve(module, "DnsServiceDeRegister", &c.deregisterService);
            resolve(module, "DnsServiceFreeInstance", &c.freeInstance);
        }
        return c;
    }();
    return calls;
}

// Completion contexts handed to the system, by the number we gave each one. A context is
// removed when its owner goes, so late completions find nothing and do nothing.
std::mutex contextMutex;
std::unordered_map<std::uintptr_t, std::weak_ptr<std::atomic<bool>>> liveContexts;
std::uintptr_t nextContext = 1;

std::uintptr_t addContext(const std::shared_ptr<std::atomic<bool>> &flag)
{
    std::lock_guard<std::mutex> lock(contextMutex);
    const std::uintptr_t id = nextContext++;
    liveContexts[id] = flag;
    return id;
}

void removeContext(std::uintptr_t id)
{
    std::lock_guard<std::mutex> lock(contextMutex);
    liveContexts.erase(id);
}

VOID WINAPI onRegisterComplete(DWORD status, PVOID context, PDNS_SERVICE_INSTANCE instance)
{
    // The instance passed here is the system's copy, the caller's to free.
    if (instance)
        dnsSd().freeInstance(instance);
    if (!context || status == ERROR_SUCCESS)
        return;
    std::shared_ptr<std::atomic<bool>> flag;
    {
        std::lock_guard<std::mutex> lock(contextMutex);
        const auto it = liveContexts.find(reinterpret_cast<std::uintptr_t>(context));
        if (it != liveContexts.end())
            flag = it->second.lock();
    }
    if (flag)
        flag->store(false);
}

std::wstring wideFromUtf8(const std::string &text)
{
    if (text.empty())
        return std::wstring();
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &wide[0], length);
    return wide;
}

std::wstring localHostName()
{
    wchar_t name[256] = {};
    DWORD size = DWORD(sizeof name / sizeof name[0]);
    if (!GetComputerNameExW(ComputerNameDnsHostname, name, &size))
        return std::wstring();
    return std::wstring(name, size);
}

} // namespace

struct WindowsDnsSd::Registration {
    DNS_SERVICE_REGISTER_REQUEST request{};
    PDNS_SERVICE_INSTANCE instance = nullptr;
    std::uintptr_t context = 0;
};

WindowsDnsSd::WindowsDnsSd() : m_registered(std::make_shared<std::atomic<bool>>(false)) {}

WindowsDnsSd::~WindowsDnsSd()
{
    release();
}

void WindowsDnsSd::release()
{
    if (!m_registration)
        return;
    Registration &registration = *m_registration;
    removeContext(registration.context);
    if (registration.instance) {
        if (m_registered->exchange(false)) {
            // The deregistration completes later; with no context it finds nothing to touch.
            registration.request.pQueryContext = nullptr;
            dnsSd().deregisterService(&registration.request, nullptr);
        }
        dnsSd().freeInstance(registration.instance);
    }
    m_registration.reset();
}

bool WindowsDnsSd::registerService(const std::string &instanceName, const std::string &serviceType,
                                   std::uint16_t port)
{
    release();
    const DnsSdCalls &calls = dnsSd();
    if (!calls.available())
        return false;

    const std::wstring serviceName = wideFromUtf8(instanceName + "." + serviceType + ".local");
    const std::wstring hostName = localHostName() + L".local";
    PDNS_SERVICE_INSTANCE instance = calls.constructInstance(
        serviceName.c_str(), hostName.c_str(), nullptr, nullptr, port, 0, 0, 0, nullptr, nullptr);
    if (!instance)
        return false;

    auto registration = std::make_unique<Registration>();
    registration->instance = instance;
    registration->context = addContext(m_registered);
    DNS_SERVICE_REGISTER_REQUEST &request = registration->request;
    request.Version = DNS_QUERY_REQUEST_VERSION1;
    request.InterfaceIndex = 0;
    request.pServiceInstance = instance;
    request.pRegisterCompletionCallback = &onRegisterComplete;
    request.pQueryContext = reinterpret_cast<PVOID>(registration->context);
    request.hCredentials = nullptr;
    request.unicastEnabled = FALSE;

    // Set before the call: the completion may run on another thread before it returns.
    m_registered->store(true);
    if (calls.registerService(&request, nullptr) != DNS_REQUEST_PENDING) {
        m_registered->store(false);
        removeContext(registration->context);
        calls.freeInstance(instance);
        return false;
    }
    m_registration = std::move(registration);
    return true;
}

bool WindowsDnsSd::isRegistered() const
{
    return m_registered->load();
}
