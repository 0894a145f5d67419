#pragma once

#include <QByteArray>

// Values of the authorization-code flow with proof key (RFC 7636), drawn from the system's
// random generator.

// 32 random bytes as unpadded base64url: 43 characters, 256 bits. Used for state and nonce.
QByteArray makeRandomToken();
// A 43-character code verifier from the unreserved character set.
QByteArray makeCodeVerifier();
// base64url(SHA-256(verifier)) without padding: the S256 challenge.
QByteArray s256Challenge(const QByteArray &verifier);
