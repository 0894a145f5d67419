#pragma once

#include <QObject>
#include <QString>

#include <memory>

class DnsSdBackend;

// Announces the cast receiver by DNS-SD ("_veltraneplayer._tcp" in "local") so that the phone
// app finds the host and the WebSocket port. Destruction withdraws the announcement.
class CorvalisMdns : public QObject {
    Q_OBJECT

public:
    explicit CorvalisMdns(QObject *parent = nullptr);
    // For tests and other platforms' responders.
    CorvalisMdns(std::unique_ptr<DnsSdBackend> backend, QObject *parent = nullptr);
    ~CorvalisMdns() override;

    // (Re-)registers the service; true when the system accepted the request. False when there
    // is no responder (no avahi-daemon, for example): the caller carries on without discovery.
    bool registerService(const QString &instanceName, quint16 port);
    // Accepted and not failed since; may change on another thread (late failure, restart of
    // the responder).
    bool isRegistered() const;

private:
    std::unique_ptr<DnsSdBackend> m_backend;
};
