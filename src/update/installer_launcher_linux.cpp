/*
 * Starts apt-get on a Debian package through an elevation program, and tells from dpkg's file list
 * whether a given program came from a package.
 */
#include "installer_launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>

InstallerKind platformInstallerKind()
{
    return InstallerKind::DebianPackage;
}

bool launchInstaller(const InstallerLaunch &launch)
{
    const QString program = QString::fromStdString(launch.elevationProgram);
    const QStringList arguments{QStringLiteral("apt-get"), QStringLiteral("install"),
                                QStringLiteral("-y"), QString::fromStdString(launch.installerPath)};
    // Passed as a list without a shell, so a path with spaces stays one argument.
    return QProcess::startDetached(program, arguments, QString::fromStdString(launch.folder));
}

bool installedFromPackage(const std::string &exePath, const std::string &packageList)
{
    // Symbolic links are resolved here and for each listed path, so /bin/x matches a listed
    // /usr/bin/x where /bin links to /usr/bin. A path that does not exist gives an empty string.
    const QString exe = QFileInfo(QString::fromStdString(exePath)).canonicalFilePath();
    if (exe.isEmpty())
        return false;
    // dpkg lists every path a package installed, one a line.
    QFile list(QString::fromStdString(packageList));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!list.atEnd()) {
        const QString line = QString::fromUtf8(list.readLine()).trimmed();
        if (!line.isEmpty() && QFileInfo(line).canonicalFilePath() == exe)
            return true;
    }
    return false;
}
