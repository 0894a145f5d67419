#pragma once

#include <QByteArray>
#include <QString>

// The secondary instance's end: connects to the running instance (up to 20 tries of 150 ms)
// and writes message, if any. Gives up silently when nobody answers.
void sendHandoff(const QString &serverName, const QByteArray &message);
