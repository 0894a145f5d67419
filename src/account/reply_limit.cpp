#include "reply_limit.h"

#include "account_log.h"

#include <QNetworkReply>

namespace {

constexpr char kTooLarge[] = "tv_reply_too_large";

void cutOff(QNetworkReply *reply)
{
    if (reply->property(kTooLarge).toBool())
        return;
    reply->setProperty(kTooLarge, true);
    qCWarning(lcAccount) << "A reply from" << reply->url().path()
                         << "was too large and was cut off";
    reply->abort();
}

} // namespace

void limitReplySize(QNetworkReply *reply, qint64 maxBytes)
{
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > maxBytes)
            cutOff(reply);
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                     [reply, maxBytes](qint64 received, qint64) {
                         if (received > maxBytes)
                             cutOff(reply);
                     });
}

bool replyWasTooLarge(const QNetworkReply *reply)
{
    return reply->property(kTooLarge).toBool();
}
