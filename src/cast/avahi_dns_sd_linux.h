#pragma once

#include "dns_sd_backend.h"

#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/thread-watch.h>

#include <atomic>

// DNS-SD through avahi-daemon. The Avahi client runs on a threaded poll of its own: every
// callback arrives on that thread with the poll's lock held, and the caller's thread takes the
// same lock before touching the client. Only the state below is read without the lock.
//
// When the daemon goes away the client is re-created in "no fail" mode, which waits for the
// daemon to come back, and the service is published again then.
class AvahiDnsSd : public DnsSdBackend {
public:
    AvahiDnsSd();
    ~AvahiDnsSd() override;

    bool registerService(const std::string &instanceName, const std::string &serviceType,
                         std::uint16_t port) override;
    bool isRegistered() const override;

private:
    enum class State { Idle, Pending, Established, Failed };

    static void onClientState(AvahiClient *client, AvahiClientState state, void *self);
    static void onGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state, void *self);
    // Publishes the wanted service once the client runs and nothing is published yet; an Avahi
    // error code (0 when done or not yet possible). Poll lock held.
    int publishIfReady(AvahiClient *client);
    void withdraw();
    void reconnect(AvahiClient *failed);

    AvahiThreadedPoll *m_poll = nullptr;
    bool m_pollRunning = false;
    AvahiClient *m_client = nullptr;
    AvahiEntryGroup *m_group = nullptr;
    bool m_wanted = false;
    std::string m_instanceName;
    std::string m_serviceType;
    std::uint16_t m_port = 0;
    std::atomic<State> m_state{State::Idle};
};
