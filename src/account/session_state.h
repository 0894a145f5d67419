#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// What a sealed session holds: the backend's access token, the last profile and when it came.
struct SessionState {
    QString token;
    QJsonObject profile;
    qint64 profileSavedAt = 0;

    // Compact JSON {"token","profile","profile_saved_at"}.
    QByteArray toJson() const;
    // False (and the state untouched) when the bytes are not a JSON object.
    bool readJson(const QByteArray &json);
};
