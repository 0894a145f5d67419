/*
 * Holds an online open back until the runtime look-up answers or the wait runs out. Both ways end
 * in runPendingLoad(), which takes the load out of its member, so it runs once whichever comes
 * first. The choice is kept for later opens until the updater checks a version again.
 */
#include "online_streams.h"

#include "js_runtime_finder.h"
#include "streams_log.h"
#include "yt_dlp_locator.h"
#include "yt_dlp_names.h"
#include "yt_dlp_updater.h"

#include <QDir>
#include <QTimer>
#include <QUrl>

OnlineStreams::OnlineStreams(EngineHooks hooks, QObject *parent)
    : QObject(parent), m_hooks(std::move(hooks)), m_updater(new YtDlpUpdater(this)),
      m_wait(new QTimer(this))
{
    m_wait->setSingleShot(true);
    connect(m_wait, &QTimer::timeout, this, &OnlineStreams::runPendingLoad);
    // Another yt-dlp release may want another runtime: decide again at the next online open.
    connect(m_updater, &YtDlpUpdater::versionChecked, this, [this] {
        m_choice.reset();
        // This also stops a look-up in progress; an open waiting for it is then released by the
        // timer.
        delete m_finder.data();
    });
    giveEngineTheLocatedYtDlp();
}

OnlineStreams::~OnlineStreams() = default;

bool OnlineStreams::isOnlineAddress(const QString &text)
{
    const QUrl url(text.trimmed());
    // A Windows path such as "C:/a.mp4" parses with the scheme "c" and so counts as not online.
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
                             scheme == QLatin1String("ytdl"));
}

void OnlineStreams::giveEngineTheLocatedYtDlp()
{
    if (!m_hooks.setYtDlpPath)
        return;
    const YtDlpLocation location = findYtDlp();
    QString path = QDir::toNativeSeparators(location.program);
    // The engine takes a list of names separated by this character and cannot quote it.
    if (path.contains(QLatin1Char(ytDlpNames().engineListSeparator))) {
        qCWarning(lcStreams) << "yt-dlp path cannot be given to the engine:" << path;
        path.clear();
    }
    m_hooks.setYtDlpPath(path);
}

void OnlineStreams::prepareLoad(const QString &text, QObject *context, std::function<void()> load)
{
    if (!isOnlineAddress(text)) {
        load();
        return;
    }
    // A copy put beside the player or onto the path since the last open is the one to use.
    giveEngineTheLocatedYtDlp();
    if (m_choice) {
        load();
        return;
    }
    // A later call overwrites both members, so only the newest waiting open runs.
    m_pendingContext = context;
    m_pendingLoad = std::move(load);
    // A look-up still running is shared; a second open does not start another.
    if (!m_finder) {
        m_finder = new JsRuntimeFinder(this);
        connect(m_finder, &JsRuntimeFinder::decided, this, [this](const JsRuntimeChoice &choice) {
            m_finder->deleteLater();
            apply(choice);
        });
        m_finder->start();
    }
    // A running timer is left alone, so repeated opens cannot push the wait beyond its first 3
    // seconds.
    if (!m_wait->isActive())
        m_wait->start(kLookupWaitMs);
}

void OnlineStreams::apply(const JsRuntimeChoice &choice)
{
    m_choice = choice;
    // Any kind but Node sends an empty value, which removes a Node.js path set by an earlier
    // choice.
    if (m_hooks.setYtDlpOption)
        m_hooks.setYtDlpOption(QStringLiteral("js-runtimes"),
                               choice.kind == JsRuntimeChoice::Kind::Node
                                   ? QStringLiteral("node:") + choice.nodePath
                                   : QString());
    // The option is set before this, so the load starts with it. After a timeout nothing is
    // pending, and the choice serves the next open.
    runPendingLoad();
    if (choice.kind == JsRuntimeChoice::Kind::Missing && !m_noticeShown) {
        m_noticeShown = true;
        // After the open, which the notice must not hold up.
        QTimer::singleShot(0, this, &OnlineStreams::javaScriptRuntimeMissing);
    }
}

void OnlineStreams::runPendingLoad()
{
    m_wait->stop();
    std::function<void()> load = std::move(m_pendingLoad);
    m_pendingLoad = nullptr;
    // The pointer is null once the context has been destroyed, and the load is then dropped.
    if (load && m_pendingContext)
        load();
    m_pendingContext.clear();
}
