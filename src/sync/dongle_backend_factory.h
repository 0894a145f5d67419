#pragma once

#include "device_notice.h"
#include "dongle_backend.h"

#include <QByteArray>

#include <memory>

std::unique_ptr<DongleBackend> createDongleBackend();

// Decodes a native window message into a plug notice. True only for a device-interface arrival
// or removal; platforms that deliver notices another way never return true.
bool readNativeDeviceNotice(const QByteArray &eventType, void *message, DeviceNotice *notice);
