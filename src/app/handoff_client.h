#pragma once

#include <QByteArray>
#include <QString>

// The secondary instance's end: connects to the running instance and writes message, if any
// (a connection that carries nothing asks the running instance to come forward). The tries
// span at least handoffPatienceMs, whatever the connect returns, so that a primary that is
// still starting, or a loaded machine, does not lose the text. Gives up silently after that.
void sendHandoff(const QString &serverName, const QByteArray &message);

constexpr int handoffPatienceMs = 2000;
