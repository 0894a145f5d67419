#include "corvalis_mdns.h"

#include "cast_protocol.h"
#include "dns_sd_backend.h"

CorvalisMdns::CorvalisMdns(QObject *parent) : CorvalisMdns(createDnsSdBackend(), parent) {}

CorvalisMdns::CorvalisMdns(std::unique_ptr<DnsSdBackend> backend, QObject *parent)
    : QObject(parent), m_backend(std::move(backend))
{}

CorvalisMdns::~CorvalisMdns() = default;

bool CorvalisMdns::registerService(const QString &instanceName, quint16 port)
{
    if (!m_backend || instanceName.isEmpty())
        return false;
    return m_backend->registerService(instanceName.toStdString(), castServiceType, port);
}

bool CorvalisMdns::isRegistered() const
{
    return m_backend && m_backend->isRegistered();
}
