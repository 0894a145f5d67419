#pragma once

#include <QtGlobal>

class QNetworkReply;

// A reply larger than this is no answer the account code expects; it is cut off so a hostile
// or broken server cannot make the player buffer megabytes.
constexpr qint64 kMaxAccountReplyBytes = 512 * 1024;

// Aborts the reply once its announced or received size passes maxBytes.
void limitReplySize(QNetworkReply *reply, qint64 maxBytes = kMaxAccountReplyBytes);
bool replyWasTooLarge(const QNetworkReply *reply);
