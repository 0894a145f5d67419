#pragma once

#include <QLoggingCategory>

// Sign-in and session events. Lines name what happened, never a token, code, verifier, nonce or
// ID token.
Q_DECLARE_LOGGING_CATEGORY(lcAccount)
