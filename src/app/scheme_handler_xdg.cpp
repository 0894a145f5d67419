// Freedesktop desktops find the handler of "scheme:" links through a desktop entry that lists
// x-scheme-handler/<scheme> and the user's default for that type in mimeapps.list, which
// xdg-mime writes.
#include "scheme_handler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fcntl.h>

#include <vector>

extern char **environ;

namespace {

// A program path as the Exec key wants it: quoted only when it has to be, since xdg-utils
// cannot read a quoted path.
QString execArgument(const QString &path)
{
    QString text = path;
    text.replace(QLatin1Char('%'), QLatin1String("%%"));
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    if (std::none_of(text.cbegin(), text.cend(), [](QChar c) { return reserved.contains(c); }))
        return text;
    QString quoted;
    for (QChar c : std::as_const(text)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Inside a desktop file string a backslash is itself escaped.
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Runs xdg-mime with plain POSIX calls: this runs on a worker nobody waits for, which may
// still be busy while the application object goes away, so it must not lean on Qt's process
// machinery. Returns the exit code (-1 when it could not run) and its standard output.
int runXdgMime(const QStringList &arguments, QByteArray *output = nullptr)
{
    std::vector<QByteArray> words{QByteArrayLiteral("xdg-mime")};
    for (const QString &argument : arguments)
        words.push_back(argument.toUtf8());
    std::vector<char *> argv;
    for (QByteArray &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, "xdg-mime", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return -1;
    }
    char buffer[512];
    ssize_t got;
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0 && output)
            output->append(buffer, got);
    close(pipeFds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The user's default handler for mimeType as xdg-mime records it. Read directly rather than
// through "xdg-mime query", which skips entries whose program it cannot find on PATH.
QString userDefault(const QString &mimeType)
{
    QFile list(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/mimeapps.list"));
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inDefaults = false;
    const QByteArray prefix = mimeType.toUtf8() + '=';
    while (!list.atEnd()) {
        const QByteArray line = list.readLine().trimmed();
        if (line.startsWith('['))
            inDefaults = line == "[Default Applications]";
        else if (inDefaults && line.startsWith(prefix))
            return QString::fromUtf8(line.mid(prefix.size())).section(QLatin1Char(';'), 0, 0);
    }
    return QString();
}

// The desktop entry that an installation of the player put in place, when it handles mimeType by
// starting exe itself. A program started from a build folder or another copy gets none.
QString installedEntryFor(const QString &mimeType, const QString &exe)
{
    const QString desktopId = QStringLiteral("tandemvue.desktop");
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    bool inEntry = false;
    QString program;
    bool handles = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec=")))
            program = line.mid(5).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
        else if (inEntry && line.startsWith(QLatin1String("MimeType=")))
            handles = line.mid(9).split(QLatin1Char(';')).contains(mimeType);
    }
    if (!handles || program.isEmpty())
        return QString();
    if (!program.startsWith(QLatin1Char('/')))
        program = QStandardPaths::findExecutable(program);
    const QString started = QFileInfo(program).canonicalFilePath();
    return !started.isEmpty() && started == QFileInfo(exe).canonicalFilePath() ? desktopId
                                                                               : QString();
}

} // namespace

void registerSchemeHandler(const std::string &scheme, const std::string &exePath,
                           const std::string &)
{
    const QString word = QString::fromStdString(scheme);
    const QString exe = QString::fromStdString(exePath);
    if (word.isEmpty() || exe.isEmpty())
        return;
    const QString mimeType = QStringLiteral("x-scheme-handler/%1").arg(word);
    // An installed player already has an entry for its links: it only needs to be the default.
    const QString installedId = installedEntryFor(mimeType, exe);
    if (!installedId.isEmpty()) {
        if (userDefault(mimeType) != installedId)
            runXdgMime({QStringLiteral("default"), installedId, mimeType});
        return;
    }
    const QString desktopId = QStringLiteral("tandemvue-%1.desktop").arg(word);
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                           QStringLiteral("/applications");
    const QString entryPath = folder + QLatin1Char('/') + desktopId;
    const QByteArray entry = QStringLiteral("[Desktop Entry]\n"
                                            "Type=Application\n"
                                            "Name=Tandemvue\n"
                                            "Comment=Plays %1: links in Tandemvue\n"
                                            "Exec=%2 %u\n"
                                            "Terminal=false\n"
                                            "NoDisplay=true\n"
                                            "MimeType=%3;\n")
                                 .arg(word, execArgument(exe), mimeType)
                                 .toUtf8();

    QFile existing(entryPath);
    const bool entryCurrent = existing.open(QIODevice::ReadOnly) && existing.readAll() == entry;
    existing.close();
    if (entryCurrent && userDefault(mimeType) == desktopId)
        return;

    if (!entryCurrent) {
        QDir().mkpath(folder);
        QSaveFile file(entryPath);
        if (!file.open(QIODevice::WriteOnly) || file.write(entry) != entry.size() || !file.commit())
            return;
    }
    runXdgMime({QStringLiteral("default"), desktopId, mimeType});
}
