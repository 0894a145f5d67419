#include "screenshot_folder_check.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

// Longer than any folder either system can name.
constexpr int kLongestFolder = 4096;

bool canWriteIn(const QString &folder)
{
    QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".tandemvue-XXXXXX")));
    return probe.open();
}

} // namespace

QString screenshotFolderProblem(const QString &folder)
{
    const QString name = folder.trimmed();
    if (name.isEmpty())
        return QString();
    if (name.size() > kLongestFolder)
        return QStringLiteral("the name is longer than a folder's can be");
    if (!QDir::isAbsolutePath(name))
        return QStringLiteral("it is not a full path (such as %1)")
            .arg(QDir::toNativeSeparators(QDir::homePath() + QStringLiteral("/Pictures")));
    // The folder itself, or the nearest folder above it that exists, where it would be made.
    QString existing = QDir::cleanPath(name);
    while (!QFileInfo::exists(existing)) {
        const QString above = QFileInfo(existing).path();
        if (above == existing)
            return QStringLiteral("no part of it exists");
        existing = above;
    }
    const QFileInfo found(existing);
    if (!found.isDir())
        return existing == QDir::cleanPath(name) ? QStringLiteral("it is a file, not a folder")
                                                 : QStringLiteral("%1 is a file, not a folder")
                                                       .arg(QDir::toNativeSeparators(existing));
    if (!canWriteIn(existing))
        return existing == QDir::cleanPath(name)
                   ? QStringLiteral("the folder cannot be written")
                   : QStringLiteral("%1 cannot be written").arg(QDir::toNativeSeparators(existing));
    return QString();
}
