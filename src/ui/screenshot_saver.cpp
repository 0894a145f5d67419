#include "screenshot_saver.h"

#include "ui_log.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QThreadPool>

namespace {

QString unusedPath(const QDir &folder, const QString &fileName)
{
    const QFileInfo name(fileName);
    QString path = folder.filePath(fileName);
    for (int n = 2; QFileInfo::exists(path) && n < 1000; ++n)
        path = folder.filePath(
            QStringLiteral("%1 (%2).%3").arg(name.completeBaseName()).arg(n).arg(name.suffix()));
    return path;
}

// On the pool's thread: only the picture, the path and plain types.
QString write(const QImage &picture, const QString &folderPath, const QString &fileName)
{
    const QDir folder(folderPath);
    if (!folder.exists() && !QDir().mkpath(folderPath))
        return QString();
    QSaveFile file(unusedPath(folder, fileName));
    if (!file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
        return QString();
    return file.fileName();
}

} // namespace

QString ScreenshotSaver::defaultFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return pictures.isEmpty() ? QDir::homePath() : pictures;
}

QString ScreenshotSaver::fileNameFor(const QString &mediaName, const QDateTime &when)
{
    static const QRegularExpression unsafe(QStringLiteral("[\\\\/:*?\"<>|\\x00-\\x1f]+"));
    QString name = mediaName;
    name.replace(unsafe, QStringLiteral(" "));
    name = name.simplified().left(60).trimmed();
    // A name made of dots alone would read as a folder of its own.
    if (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    const QString stamp = when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
    return (name.isEmpty() ? QStringLiteral("Tandemvue %1.png").arg(stamp)
                           : QStringLiteral("Tandemvue %1 %2.png").arg(name, stamp));
}

void ScreenshotSaver::save(const QImage &picture, const QString &folder, const QString &mediaName)
{
    const QString fallback = defaultFolder();
    const QString target = folder.isEmpty() ? fallback : folder;
    if (picture.isNull()) {
        emit failed(QStringLiteral("No picture to save yet"));
        return;
    }
    const QString fileName = fileNameFor(mediaName, QDateTime::currentDateTime());
    QPointer<ScreenshotSaver> self(this);
    QThreadPool::globalInstance()->start([self, picture, target, fallback, fileName] {
        QString written = write(picture, target, fileName);
        const bool instead = written.isEmpty() && QDir(target) != QDir(fallback);
        if (instead)
            written = write(picture, fallback, fileName);
        // Through the application object, which outlives the pool's work: the saver may be
        // gone by now, and is only asked on the GUI thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, written, target, instead] {
                if (!self)
                    return;
                if (written.isEmpty()) {
                    qCWarning(lcUi) << "screenshot not written in" << target;
                    emit self->failed(
                        QStringLiteral("Cannot save the screenshot: %1 cannot be written")
                            .arg(QDir::toNativeSeparators(target)));
                } else if (instead) {
                    qCWarning(lcUi) << "screenshot not written in" << target << "but in"
                                    << QFileInfo(written).path();
                    emit self->saved(
                        written, QStringLiteral("Screenshot %1 saved in %2: %3 cannot be written")
                                     .arg(QFileInfo(written).fileName(),
                                          QDir::toNativeSeparators(QFileInfo(written).path()),
                                          QDir::toNativeSeparators(target)));
                } else {
                    emit self->saved(written, QString());
                }
            },
            Qt::QueuedConnection);
    });
}
