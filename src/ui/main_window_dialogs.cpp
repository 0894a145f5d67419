/*
 * Connects the online-stream helper to the playback engine and runs the window's modal dialogs.
 * Each dialog lives on the stack of its method, and exec() keeps it there in a nested event loop,
 * so timers and signals still arrive meanwhile. The about dialog also reads the helper's updater,
 * so setUpOnlineStreams has to run first.
 */
#include "main_window.h"

#include "about_dialog.h"
#include "node_js_required_dialog.h"
#include "online_streams.h"
#include "playback_model.h"
#include "settings_dialog.h"
#include "shortcuts_dialog.h"
#include "yt_dlp_locator.h"

#include <QDir>
#include <QTimer>

void MainWindow::setUpOnlineStreams()
{
    OnlineStreams::EngineHooks hooks;
    hooks.setYtDlpPath = [this](const QString &path) {
        // The model belongs to the video window and can go first; the guarded pointer is then null
        // and the call is dropped.
        if (playback)
            playback->setYtDlpPath(path);
    };
    hooks.setYtDlpOption = [this](const QString &name, const QString &value) {
        if (playback)
            playback->setYtDlpOption(name, value);
    };
    onlineStreamSupport = new OnlineStreams(std::move(hooks), this);
    // Queued, so the emitting code returns before the dialog's nested event loop starts.
    connect(onlineStreamSupport, &OnlineStreams::javaScriptRuntimeMissing, this,
            &MainWindow::showNodeJsRequiredDialog, Qt::QueuedConnection);
}

void MainWindow::showAboutDialog()
{
    // F1 pressed again, or the button and the key together: one dialog.
    if (shownAboutDialog) {
        shownAboutDialog->raise();
        shownAboutDialog->activateWindow();
        return;
    }
    AboutComponents components;
    components.qtVersion = QString::fromLatin1(qVersion());
    // Without a model the two engine versions keep their defaults.
    if (playback) {
        components.mpvVersion = playback->engineProperty("mpv-version");
        components.ffmpegVersion = playback->engineProperty("ffmpeg-version");
    }
    components.ytDlpPath = QDir::toNativeSeparators(findYtDlp().program);
    AboutDialog dialog(this, onlineStreamSupport->updater(), components);
    // The QPointer clears itself when the local dialog is destroyed on return, so the next call
    // opens a new one.
    shownAboutDialog = &dialog;
    dialog.exec();
}

void MainWindow::showShortcutsDialog()
{
    if (shownShortcutsDialog) {
        shownShortcutsDialog->raise();
        shownShortcutsDialog->activateWindow();
        return;
    }
    ShortcutsDialog dialog(this);
    shownShortcutsDialog = &dialog;
    dialog.exec();
}

void MainWindow::showSettingsDialog()
{
    if (shownSettingsDialog) {
        shownSettingsDialog->raise();
        shownSettingsDialog->activateWindow();
        return;
    }
    SettingsDialog dialog(preferences, this);
    // Set before exec(), because a second request can only arrive while that loop runs.
    shownSettingsDialog = &dialog;
    dialog.exec();
}

void MainWindow::showNodeJsRequiredDialog()
{
    NodeJsRequiredDialog dialog(this);
    dialog.exec();
}
