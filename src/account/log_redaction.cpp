#include "log_redaction.h"

#include <QMutex>
#include <QtGlobal>

namespace {

// The message handler is process-wide by Qt's design, so its state is too; the mutex covers
// lines logged from other threads while a redaction is active.
QMutex redactionMutex;
QStringList hiddenValues;
int activeScopes = 0;
QtMessageHandler forwardTo = nullptr;

void redactingHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    QString text = message;
    QtMessageHandler next;
    {
        QMutexLocker lock(&redactionMutex);
        for (const QString &value : std::as_const(hiddenValues))
            text.replace(value, QStringLiteral("[hidden]"));
        next = forwardTo;
    }
    if (next)
        next(type, context, text);
}

} // namespace

ScopedLogRedaction::ScopedLogRedaction(const QStringList &values) : values(values)
{
    QMutexLocker lock(&redactionMutex);
    hiddenValues += values;
    if (activeScopes++ == 0)
        forwardTo = qInstallMessageHandler(redactingHandler);
}

ScopedLogRedaction::~ScopedLogRedaction()
{
    QMutexLocker lock(&redactionMutex);
    for (const QString &value : std::as_const(values))
        hiddenValues.removeOne(value);
    if (--activeScopes == 0)
        qInstallMessageHandler(forwardTo);
}
