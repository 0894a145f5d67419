#include "avahi_dns_sd_linux.h"

#include "cast_log.h"

#include <avahi-common/error.h>

AvahiDnsSd::AvahiDnsSd() = default;

AvahiDnsSd::~AvahiDnsSd()
{
    if (!m_poll)
        return;
    // The poll thread must be stopped before its objects go; freeing the client withdraws the
    // entry group from the daemon.
    if (m_pollRunning)
        avahi_threaded_poll_stop(m_poll);
    m_group = nullptr;
    if (m_client)
        avahi_client_free(m_client);
    m_client = nullptr;
    avahi_threaded_poll_free(m_poll);
}

bool AvahiDnsSd::registerService(const std::string &instanceName, const std::string &serviceType,
                                 std::uint16_t port)
{
    if (!m_poll) {
        m_poll = avahi_threaded_poll_new();
        if (!m_poll) {
            qCWarning(lcCast) << "Avahi: cannot create the event loop";
            return false;
        }
    }
    avahi_threaded_poll_lock(m_poll);
    withdraw();
    m_wanted = true;
    m_instanceName = instanceName;
    m_serviceType = serviceType;
    m_port = port;
    m_state = State::Pending;

    int error = 0;
    if (!m_client) {
        // Without "no fail" a missing daemon is an immediate error, which is what the caller
        // wants to hear. The state callback may publish from inside this call already.
        m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AvahiClientFlags(0),
                                    &onClientState, this, &error);
    }
    if (m_client)
        error = publishIfReady(m_client);
    if (error != 0) {
        qCWarning(lcCast) << "Avahi:" << avahi_strerror(error);
        m_wanted = false;
        m_state = State::Failed;
    }
    bool accepted = error == 0 && m_client;
    if (accepted && avahi_client_get_state(m_client) == AVAHI_CLIENT_CONNECTING) {
        // The daemon went away earlier and the client waits for it: nothing is accepted now,
        // but the wish is kept and published when the daemon returns.
        qCWarning(lcCast) << "Avahi: the daemon is not running";
        m_state = State::Failed;
        accepted = false;
    }
    avahi_threaded_poll_unlock(m_poll);

    if (m_client && !m_pollRunning)
        m_pollRunning = avahi_threaded_poll_start(m_poll) == 0;
    return accepted && m_pollRunning;
}

bool AvahiDnsSd::isRegistered() const
{
    const State state = m_state.load();
    return state == State::Pending || state == State::Established;
}

void AvahiDnsSd::withdraw()
{
    if (m_group)
        avahi_entry_group_free(m_group);
    m_group = nullptr;
    m_wanted = false;
    m_state = State::Idle;
}

int AvahiDnsSd::publishIfReady(AvahiClient *client)
{
    if (!m_wanted || m_group || avahi_client_get_state(client) != AVAHI_CLIENT_S_RUNNING)
        return 0;
    m_group = avahi_entry_group_new(client, &onGroupState, this);
    if (!m_group)
        return avahi_client_errno(client);
    // The target must be the daemon's own host name; a name it does not answer for would
    // leave phones waiting for an address that never comes.
    const char *host = avahi_client_get_host_name(client);
    const std::string target = std::string(host ? host : "") + ".local";
    int error = avahi_entry_group_add_service(
        m_group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, AvahiPublishFlags(0), m_instanceName.c_str(),
        m_serviceType.c_str(), "local", target.c_str(), m_port, static_cast<const char *>(nullptr));
    if (error == 0)
        error = avahi_entry_group_commit(m_group);
    if (error == 0) {
        m_state = State::Pending;
    } else {
        // Nothing half-made stays behind, so the next attempt starts clean.
        avahi_entry_group_free(m_group);
        m_group = nullptr;
    }
    return error;
}

void AvahiDnsSd::reconnect(AvahiClient *failed)
{
    // Freeing the client frees its entry groups as well.
    m_group = nullptr;
    avahi_client_free(failed);
    m_client = nullptr;
    int error = 0;
    m_client = avahi_client_new(avahi_threaded_poll_get(m_poll), AVAHI_CLIENT_NO_FAIL,
                                &onClientState, this, &error);
    if (!m_client)
        qCWarning(lcCast) << "Avahi: cannot wait for the daemon:" << avahi_strerror(error);
}

void AvahiDnsSd::onClientState(AvahiClient *client, AvahiClientState state, void *self)
{
    auto *backend = static_cast<AvahiDnsSd *>(self);
    switch (state) {
    case AVAHI_CLIENT_S_RUNNING:
        if (const int error = backend->publishIfReady(client)) {
            qCWarning(lcCast) << "Avahi: cannot publish:" << avahi_strerror(error);
            backend->m_state = State::Failed;
        }
        break;
    case AVAHI_CLIENT_S_COLLISION:
    case AVAHI_CLIENT_S_REGISTERING:
        // The daemon's host name changes; our records go with it and are published again,
        // with the new target, once the client runs again.
        if (backend->m_group) {
            avahi_entry_group_free(backend->m_group);
            backend->m_group = nullptr;
            if (backend->m_wanted)
                backend->m_state = State::Pending;
        }
        break;
    case AVAHI_CLIENT_FAILURE:
        qCWarning(lcCast) << "Avahi client failed:" << avahi_strerror(avahi_client_errno(client));
        if (backend->m_wanted)
            backend->m_state = State::Failed;
        // Only the first client (created without "no fail") may fail inside avahi_client_new;
        // that is reported to the caller and not retried here.
        if (backend->m_client == client)
            backend->reconnect(client);
        break;
    case AVAHI_CLIENT_CONNECTING:
        break;
    }
}

void AvahiDnsSd::onGroupState(AvahiEntryGroup *group, AvahiEntryGroupState state, void *self)
{
    auto *backend = static_cast<AvahiDnsSd *>(self);
    if (group != backend->m_group)
        return;
    switch (state) {
    case AVAHI_ENTRY_GROUP_ESTABLISHED:
        backend->m_state = State::Established;
        break;
    case AVAHI_ENTRY_GROUP_COLLISION:
    case AVAHI_ENTRY_GROUP_FAILURE:
        qCWarning(lcCast) << "Avahi: the service was not registered:"
                          << (state == AVAHI_ENTRY_GROUP_COLLISION ? "name in use" : "failure");
        backend->m_state = State::Failed;
        break;
    case AVAHI_ENTRY_GROUP_UNCOMMITED:
    case AVAHI_ENTRY_GROUP_REGISTERING:
        break;
    }
}
