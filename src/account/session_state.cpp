#include "session_state.h"

#include <QJsonDocument>

QByteArray SessionState::toJson() const
{
    QJsonObject document;
    document.insert(QLatin1String("token"), token);
    document.insert(QLatin1String("profile"), profile);
    document.insert(QLatin1String("profile_saved_at"), profileSavedAt);
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

bool SessionState::readJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return false;
    const QJsonObject object = document.object();
    token = object.value(QLatin1String("token")).toString();
    profile = object.value(QLatin1String("profile")).toObject();
    profileSavedAt = object.value(QLatin1String("profile_saved_at")).toInteger();
    return true;
}
