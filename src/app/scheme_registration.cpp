#include "scheme_registration.h"

#include "scheme_handler.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QThread>

QString normalizeDir(const QString &dir)
{
    QString form = dir.trimmed();
    form.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (form.endsWith(QLatin1Char('\\')))
        form.chop(1);
    return form.toLower();
}

void ensureCorvalisProtocolRegisteredAsync(const QString &scheme)
{
    QString word = scheme.trimmed();
    if (word.isEmpty())
        word = QStringLiteral("corvalis");
    const QString exePath = QDir::toNativeSeparators(QCoreApplication::applicationFilePath());
    const QString exeDir =
        QDir::toNativeSeparators(QFileInfo(QCoreApplication::applicationFilePath()).absolutePath());
    if (exeDir.isEmpty())
        return;

    QSettings settings;
    const QString key = QStringLiteral("protocol/%1/lastRegisteredExeDir").arg(word);
    const QString recorded = normalizeDir(settings.value(key).toString());
    const QString current = normalizeDir(exeDir);

    QThread *worker =
        QThread::create([scheme = word.toStdString(), exe = exePath.toStdString(),
                         dir = current.toStdString()] { registerSchemeHandler(scheme, exe, dir); });
    QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
    worker->start(QThread::InheritPriority);

    if (recorded.isEmpty() || recorded != current)
        settings.setValue(key, exeDir);
}
