#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <sys/stat.h>

// Shell scripts that stand in for yt-dlp (and the programs around it) in tests. Each test
// program that puts one beside itself has a folder of its own, so none sees another's.
namespace standin {

inline QString besideApp(const QString &name = QStringLiteral("yt-dlp"))
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Writes body as a /bin/sh script at path (replacing whatever is there) with the given mode.
inline bool write(const QString &path, const QByteArray &body, int mode = 0755)
{
    QFile::remove(path);
    QDir(path).removeRecursively();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(body.startsWith("#!") ? body : "#!/bin/sh\n" + body + "\n");
    file.close();
    return ::chmod(QFile::encodeName(path).constData(), static_cast<mode_t>(mode)) == 0;
}

// Removes a stand-in of any kind (file, folder, link) at path.
inline void remove(const QString &path)
{
    if (QFileInfo(path).isDir() && !QFileInfo(path).isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace standin
