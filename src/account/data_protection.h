#pragma once

#include <QByteArray>

#include <memory>

// Seals bytes so that only the current user can open them again. An empty result means the
// operation failed; there is no weaker fallback.
class DataProtection {
public:
    virtual ~DataProtection() = default;
    virtual QByteArray protect(const QByteArray &plain) = 0;
    virtual QByteArray unprotect(const QByteArray &blob) = 0;
};

// The platform's backend.
std::unique_ptr<DataProtection> createDataProtection();
