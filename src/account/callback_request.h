#pragma once

#include <QByteArray>
#include <QString>

// What the sign-in callback listener makes of the bytes a browser sent so far.
struct CallbackRequest {
    // 0 while the header is incomplete; otherwise the HTTP status to answer with.
    int status = 0;
    // A matching redirect carries either a code or an OAuth error (status 200 for both).
    QString code;
    QString error;
    QString errorDescription;
};

// The largest request the listener reads: a browser's redirect fits easily.
constexpr int kMaxCallbackRequestBytes = 16 * 1024;

// Reads one request: only "GET /callback?..." with exactly one "state" equal to expectedState
// and a code or an error is a redirect (200); an empty expectedState means no sign-in is
// waiting. Pure, so the listener and the tests share one reading.
CallbackRequest readCallbackRequest(const QByteArray &request, const QString &expectedState);
