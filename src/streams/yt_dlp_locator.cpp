#include "yt_dlp_locator.h"

#include "yt_dlp_names.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

YtDlpLocation findYtDlp(const QString &appDir, const QString &searchPath)
{
    const QString name = QString::fromLatin1(ytDlpNames().fileName);
    YtDlpLocation location;
    // Beside the player any regular file counts, runnable or not, so that a broken copy there is
    // reported rather than silently passed over. A directory or a symbolic-link loop is not one.
    const QFileInfo beside(QDir(appDir).filePath(name));
    if (!appDir.isEmpty() && beside.isFile()) {
        location.program = QDir::cleanPath(beside.absoluteFilePath());
    } else {
        QStringList entries;
        for (const QString &entry : searchPath.split(QDir::listSeparator(), Qt::SkipEmptyParts)) {
            // A relative entry would make the answer depend on the current folder.
            if (QDir::isAbsolutePath(entry))
                entries.append(entry);
        }
        if (!entries.isEmpty())
            location.program = QStandardPaths::findExecutable(name, entries);
    }
    if (location.found())
        location.folder = QFileInfo(location.program).absolutePath();
    return location;
}

YtDlpLocation findYtDlp()
{
    return findYtDlp(QCoreApplication::applicationDirPath(),
                     QString::fromLocal8Bit(qgetenv("PATH")));
}

QString locateYtDlp(QString *workingDir)
{
    const YtDlpLocation location = findYtDlp();
    if (workingDir)
        *workingDir = location.folder;
    return location.found() ? location.program : QStringLiteral("yt-dlp");
}
