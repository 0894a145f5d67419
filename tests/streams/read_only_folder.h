#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// A folder the test's own user cannot write to. Root writes anywhere, so there the folder is
// mounted read-only onto itself in a mount namespace the test program keeps to itself (set up
// by enterPrivateMounts() before any thread starts); other users get the write bits removed.
namespace readonly {

inline bool enterPrivateMounts()
{
    if (::geteuid() != 0)
        return true;
    return ::unshare(CLONE_NEWNS) == 0 &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

inline bool lock(const QString &folder, const QString &file)
{
    const QByteArray dir = QFile::encodeName(folder);
    if (::geteuid() == 0)
        return ::mount(dir.constData(), dir.constData(), nullptr, MS_BIND, nullptr) == 0 &&
               ::mount(nullptr, dir.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                       nullptr) == 0;
    return ::chmod(QFile::encodeName(file).constData(), 0555) == 0 &&
           ::chmod(dir.constData(), 0555) == 0;
}

inline void unlock(const QString &folder)
{
    const QByteArray dir = QFile::encodeName(folder);
    if (::geteuid() == 0)
        ::umount2(dir.constData(), MNT_DETACH);
    else
        ::chmod(dir.constData(), 0755);
}

} // namespace readonly
