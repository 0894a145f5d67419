#pragma once

#include "yt_dlp_version.h"

#include <QObject>
#include <QPointer>

#include <memory>

class QTimer;
class UpdateRun;
class YtDlpProbe;

// yt-dlp's self-update: checks the version, runs "-U" (with administrator rights where needed),
// watches it until it ends and checks the version again. It belongs to a long-lived owner, not
// to a dialog: a dialog shows its reports while open, and closing it leaves the update running
// without waiting for it.
class YtDlpUpdater : public QObject {
    Q_OBJECT

public:
    explicit YtDlpUpdater(QObject *parent = nullptr);
    ~YtDlpUpdater() override;

    bool isRunning() const { return m_running; }
    // The latest progress text while running.
    QString statusText() const { return m_status; }
    void start();

signals:
    // Progress while running.
    void statusChanged(const QString &text);
    // The version checked after the update (a version or the check's error text).
    void versionChecked(const YtDlpProbeResult &installed);
    // The final message; the updater is idle again.
    void finished(const QString &message);

private:
    void begin(const YtDlpProbeResult &before);
    void pollRun();
    void checkAfterUpdate(int exitCode);
    void report(const QString &text);
    void finish(const QString &message);

    bool m_running = false;
    QString m_status;
    QString m_program;
    QString m_folder;
    YtDlpProbeResult m_before;
    std::unique_ptr<UpdateRun> m_run;
    QTimer *m_poll = nullptr;
    QPointer<YtDlpProbe> m_probe;
};
