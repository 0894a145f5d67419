#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The one message of the single-instance socket: "MEDIA\t" + UTF-8 text + line feed.
QByteArray handoffMessage(const QString &text);

// Takes every complete line out of buffer (the rest stays for the next read) and returns the
// texts of the hand-off lines among them, trimmed; a hand-off line may carry an empty text.
// Lines with another prefix, or whose text is not valid UTF-8, are dropped.
QStringList takeHandoffTexts(QByteArray &buffer);
