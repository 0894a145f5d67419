#pragma once

#include "data_protection.h"

// A 32-byte key of this user's, kept in the Secret Service's default collection and made on
// first use, seals the bytes with XChaCha20-Poly1305. Blob: a 4-byte header ("TVS" and the
// version 1, authenticated as associated data), the 24-byte nonce, then the ciphertext with its
// tag. A missing service, a locked collection or a wrong key fails: the key is never written
// anywhere else and nothing asks the user to unlock.
class SecretServiceProtection : public DataProtection {
public:
    QByteArray protect(const QByteArray &plain) override;
    QByteArray unprotect(const QByteArray &blob) override;
};
