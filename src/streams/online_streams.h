#pragma once

#include "js_runtime.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class JsRuntimeFinder;
class QTimer;
class YtDlpUpdater;

// What the player does for online addresses beside playing them: tells the engine which yt-dlp
// to run (the same one the About dialog shows) and which JavaScript runtime yt-dlp may use, and
// raises the runtime notice once per run when none is usable. Owns the yt-dlp updater, which
// must outlive any dialog that shows it.
class OnlineStreams : public QObject {
    Q_OBJECT

public:
    struct EngineHooks {
        // The program the engine runs for online addresses; empty for the engine's own search.
        std::function<void(const QString &path)> setYtDlpPath;
        // One of the options the engine passes through to yt-dlp; an empty value removes it.
        std::function<void(const QString &name, const QString &value)> setYtDlpOption;
    };

    // How long the first online open waits for the runtime look-up before it goes ahead.
    static constexpr int kLookupWaitMs = 3000;

    OnlineStreams(EngineHooks hooks, QObject *parent);
    ~OnlineStreams() override;

    YtDlpUpdater *updater() const { return m_updater; }

    static bool isOnlineAddress(const QString &text);

    // Runs load for text: at once for anything but an online address, and for one once the
    // engine has been told which yt-dlp and runtime to use (a later call replaces a load that
    // is still waiting). load runs only while context lives.
    void prepareLoad(const QString &text, QObject *context, std::function<void()> load);

signals:
    // No usable JavaScript runtime for a yt-dlp that needs one; once per run, after the open.
    void javaScriptRuntimeMissing();

private:
    void giveEngineTheLocatedYtDlp();
    void apply(const JsRuntimeChoice &choice);
    void runPendingLoad();

    EngineHooks m_hooks;
    YtDlpUpdater *m_updater = nullptr;
    QPointer<JsRuntimeFinder> m_finder;
    std::optional<JsRuntimeChoice> m_choice;
    QPointer<QObject> m_pendingContext;
    std::function<void()> m_pendingLoad;
    QTimer *m_wait = nullptr;
    bool m_noticeShown = false;
};
