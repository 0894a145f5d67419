#pragma once

#include <QString>

// The "nonce" claim of an ID token's payload, or an empty text when the token is not three
// base64url parts with a JSON object in the middle. The signature is the backend's to check.
QString idTokenNonce(const QString &idToken);
