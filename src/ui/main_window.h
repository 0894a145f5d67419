#pragma once

#include "control_panel.h"
#include "player_status.h"

#include <QJsonArray>
#include <QMainWindow>
#include <QPoint>
#include <QPointer>

class MpvVideoWindow;
class StreamReloadRestore;
class QTimer;

// The control window: a frameless, translucent panel under the video window with the status
// line, the path/URL field, the quality and 3D-mode selectors, the base advance, the transport
// row and the window buttons. It does not own the video window; without one the widgets exist
// and every playback action is skipped.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(MpvVideoWindow *partner, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The one entry for opening a path or URL: cleans and remembers the text, and loads it into
    // the video window on the next event-loop turn when it is loadable.
    void openMedia(const QString &input);
    // Clamps to 0..15, shows, stores and applies the base advance.
    void applyBaseAdvance(int value);
    void updatePlayPauseIcon();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void connectControls();
    void restoreChoices();

    void on3DModeChanged(int index);
    void applyStereoMode(const QString &code, bool announce);
    void onQualityChanged(int index);
    void reloadStreamForQuality();
    void onPlayerStatusChanged(PlayerStatus status, const QString &text);
    void updateVolumeIcon(int volume);
    void onUrlEditingFinished();
    void onUrlReturnPressed();
    void pasteFromClipboard();
    void openWithTextFromField(const QString &text);
    void chooseFile();
    void closeBoth();

    // The widgets (dragBtn, playBtn, castBtn, progressSlider, volumeSlider, advSlider,
    // cb3dMode, volumeIcon, timeLabel, durationLabel, urlEdit and the rest).
    ControlPanel ui;
    QPoint dragOffset;
    QPointer<MpvVideoWindow> videoWindow;
    QTimer *progressTimer = nullptr;
    bool castPlaybackStarted = false;
    QJsonArray castPlaylist;
    int castIndex = -1;
    bool castOpening = false;

    // Stops the spinner a little after an open, so a quick open still shows it; a new open
    // cancels a pending stop.
    QTimer *spinnerStopTimer = nullptr;
    QPointer<StreamReloadRestore> pendingRestore;
};
