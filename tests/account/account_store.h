#pragma once

#include "data_protection.h"
#include "session_state.h"

#include <QSettings>

// The account's own settings store, as the tests read and prepare it.
inline QSettings accountStoreForTest()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("Veltrane"),
                     QStringLiteral("Tandemvue"));
}

// Seals a state with this user's real key and stores it, as an earlier run would have.
inline bool storeSealedState(const SessionState &state)
{
    const QByteArray blob = createDataProtection()->protect(state.toJson());
    if (blob.isEmpty())
        return false;
    QSettings store = accountStoreForTest();
    store.setValue(QStringLiteral("auth/secure_state"), blob);
    store.sync();
    return true;
}

// The stored state opened with this user's key; false when there is none or it does not open.
inline bool readSealedState(SessionState *state)
{
    const QByteArray blob =
        accountStoreForTest().value(QStringLiteral("auth/secure_state")).toByteArray();
    if (blob.isEmpty())
        return false;
    return state->readJson(createDataProtection()->unprotect(blob));
}
