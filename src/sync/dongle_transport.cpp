#include "dongle_transport.h"

#include "dongle_backend.h"
#include "dongle_path.h"
#include "sync_log.h"

namespace {
QString modeWord(const QString &text)
{
    const QString word = text.trimmed().toLower();
    if (word == QLatin1String("auto") || word == QLatin1String("winusb") ||
        word == QLatin1String("hid"))
        return word;
    return QStringLiteral("auto");
}

bool usesPacketLink(const QString &mode)
{
    return mode == QLatin1String("auto") || mode == QLatin1String("winusb");
}

bool usesHid(const QString &mode)
{
    return mode == QLatin1String("auto") || mode == QLatin1String("hid");
}
} // namespace

DongleTransport::DongleTransport(DongleBackend *backend, Hooks hooks, QObject *parent)
    : QObject(parent), m_backend(backend), m_hooks(std::move(hooks))
{}

QString DongleTransport::normalizedTransportMode(const QString &text)
{
    return modeWord(text);
}

bool DongleTransport::isDonglePath(const QString &path)
{
    return ::isDonglePath(path.toStdString());
}

void DongleTransport::setTransportMode(const QString &text)
{
    m_transportMode = modeWord(text);
}

QString DongleTransport::transportMode() const
{
    return transportModeChosen() ? m_transportMode : QStringLiteral("auto");
}

void DongleTransport::ensureTransportMode()
{
    if (!transportModeChosen())
        setTransportMode(QStringLiteral("auto"));
}

void DongleTransport::switchOnIfOff(bool enableSync)
{
    if (m_hooks.stereoMode && m_hooks.stereoMode() == 0) {
        if (m_hooks.requestStereoOutput)
            m_hooks.requestStereoOutput();
        if (enableSync && m_hooks.enableSync)
            m_hooks.enableSync();
    }
}

void DongleTransport::scanForDongle()
{
    if (!m_backend)
        return;
    const QString mode = transportMode();
    if (usesPacketLink(mode)) {
        const QString path = QString::fromStdString(m_backend->findPacketLinkPath());
        if (!path.isEmpty() && isDonglePath(path)) {
            // A plug notice may have opened this very link already (and said so); opening it
            // again would drop a working link for a moment, or for good if the device is busy.
            if (m_backend->isReady() && m_packetLinkPath == path)
                return;
            m_packetLinkPath = path;
            if (m_backend->openPacketLink(path.toStdString())) {
                qCInfo(lcSync) << "dongle link open on" << path;
                switchOnIfOff(true);
                emit donglePluggedChanged(true);
                return;
            }
            qCInfo(lcSync) << "dongle found but did not open:" << path;
            m_packetLinkPath.clear();
        }
    }
    if (usesHid(mode)) {
        const std::string path = m_backend->findHidPath();
        if (!path.empty()) {
            if (m_backend->openHid(path)) {
                switchOnIfOff(false);
                emit donglePluggedChanged(true);
            } else {
                m_backend->closeHid();
            }
        }
    }
}

void DongleTransport::handleNotice(const DeviceNotice &notice)
{
    if (!m_backend)
        return;
    const QString mode = transportMode();
    const QString noticePath = QString::fromStdString(notice.path);
    const bool arrival = notice.kind == DeviceNotice::Kind::Arrival;

    if (notice.deviceClass == DeviceNotice::DeviceClass::PacketLink && usesPacketLink(mode)) {
        if (arrival) {
            const QString path = noticePath.isEmpty()
                                     ? QString::fromStdString(m_backend->findPacketLinkPath())
                                     : noticePath;
            // Another vendor's device reads as "not plugged" but leaves an open dongle link be.
            if (path.isEmpty() || !isDonglePath(path)) {
                m_packetLinkPath.clear();
                emit donglePluggedChanged(false);
                return;
            }
            if (m_backend->isReady() && m_packetLinkPath == path)
                return;
            m_packetLinkPath = path;
            if (m_backend->openPacketLink(path.toStdString())) {
                qCInfo(lcSync) << "dongle arrived, link open on" << path;
                switchOnIfOff(true);
                emit donglePluggedChanged(true);
            } else {
                qCInfo(lcSync) << "dongle arrived but did not open:" << path;
                m_packetLinkPath.clear();
                emit donglePluggedChanged(false);
            }
        } else {
            // Pulling out some other vendor's device must not cut the dongle's sync.
            if (!noticePath.isEmpty() && !isDonglePath(noticePath)) {
                emit donglePluggedChanged(false);
                return;
            }
            m_packetLinkPath.clear();
            // Closed before the signal, so no packet is attempted on a vanished device.
            m_backend->closePacketLink();
            emit donglePluggedChanged(false);
        }
        return;
    }

    if (notice.deviceClass == DeviceNotice::DeviceClass::Hid && usesHid(mode)) {
        if (arrival) {
            if (!noticePath.isEmpty() && isDonglePath(noticePath)) {
                if (m_backend->openHid(notice.path)) {
                    switchOnIfOff(false);
                    emit donglePluggedChanged(true);
                } else {
                    m_backend->closeHid();
                    emit donglePluggedChanged(false);
                }
            } else {
                emit donglePluggedChanged(false);
            }
        } else {
            m_backend->closeHid();
            emit donglePluggedChanged(false);
        }
    }
}
