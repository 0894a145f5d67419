#pragma once

#include "device_notice.h"

#include <QObject>
#include <QString>

#include <functional>

class DongleBackend;

// The rules that turn scans and plug notices into an open or closed dongle link, a switch of the
// 3D mode, and donglePluggedChanged. GUI thread only; the backend does the platform work.
//
// The transport mode ("auto", "winusb" or "hid") is chosen by whoever owns the sync output; until
// someone chooses, it reads as "auto".
class DongleTransport : public QObject {
    Q_OBJECT

public:
    struct Hooks {
        std::function<int()> stereoMode;
        // Asks the 3D output's owner to switch a shutter mode on: the dongle's link opened while
        // the mode is off.
        std::function<void()> requestStereoOutput;
        // Switches the sync packets on; used when a WinUSB dongle arrives while the mode is off.
        std::function<void()> enableSync;
    };

    DongleTransport(DongleBackend *backend, Hooks hooks, QObject *parent = nullptr);

    static QString normalizedTransportMode(const QString &text);
    static bool isDonglePath(const QString &path);

    // Any text: trimmed and lower-cased, a word other than the three is "auto".
    void setTransportMode(const QString &text);
    QString transportMode() const;
    // Whether a mode was set (ensureTransportMode counts).
    bool transportModeChosen() const { return !m_transportMode.isEmpty(); }
    // At the end of the window's GL set-up: "auto" only when nothing set a mode before.
    void ensureTransportMode();

    void scanForDongle();
    void handleNotice(const DeviceNotice &notice);

    QString packetLinkPath() const { return m_packetLinkPath; }

signals:
    void donglePluggedChanged(bool plugged);

private:
    void switchOnIfOff(bool enableSync);

    DongleBackend *m_backend;
    // One of the three words, or empty while none was chosen.
    QString m_transportMode;
    Hooks m_hooks;
    QString m_packetLinkPath;
};
