#include "media_input.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <iterator>

QString cleanInput(const QString &text)
{
    QString t = text.trimmed();
    const bool doubleQuoted = t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'));
    const bool singleQuoted = t.startsWith(QLatin1Char('\'')) && t.endsWith(QLatin1Char('\''));
    if (doubleQuoted || singleQuoted)
        t = t.size() >= 2 ? t.mid(1, t.size() - 2) : QString();
    return t.trimmed();
}

bool isLoadableInput(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid())
        return false;
    return !url.isLocalFile() || QFileInfo::exists(url.toLocalFile());
}

bool isSubtitleFileName(const QString &path)
{
    static const char *const suffixes[] = {"srt", "ass", "ssa", "vtt", "sub"};
    const QString suffix = QFileInfo(path).suffix().toLower();
    return std::any_of(std::begin(suffixes), std::end(suffixes),
                       [&](const char *known) { return suffix == QLatin1String(known); });
}

QString missingLocalFileName(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString path = url.toLocalFile();
    if (QFileInfo::exists(path))
        return QString();
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? text : name;
}

QString existingLocalFolderOf(const QString &text)
{
    const QUrl url = QUrl::fromUserInput(text);
    if (!url.isValid() || !url.isLocalFile())
        return QString();
    const QString folder = QFileInfo(url.toLocalFile()).absolutePath();
    if (folder.isEmpty() || !QDir(folder).exists())
        return QString();
    return folder;
}

QString openDialogStartFolder(const QString &lastOpenDir, const QString &lastUrl,
                              const QString &homeFolder)
{
    QString folder = lastOpenDir;
    if (folder.isEmpty() || !QDir(folder).exists()) {
        const QString fromLastUrl = existingLocalFolderOf(lastUrl);
        if (!fromLastUrl.isEmpty())
            folder = fromLastUrl;
    }
    if (folder.isEmpty())
        folder = homeFolder;
    return folder;
}

QString droppedText(const QMimeData *mime)
{
    if (!mime)
        return QString();
    const QList<QUrl> urls = mime->hasUrls() ? mime->urls() : QList<QUrl>();
    if (!urls.isEmpty()) {
        const QUrl &first = urls.first();
        return first.isLocalFile() ? first.toLocalFile() : first.toString();
    }
    if (mime->hasText())
        return mime->text().trimmed();
    return QString();
}
