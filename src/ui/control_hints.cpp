#include "control_hints.h"

#include "clickable_progress_slider.h"
#include "control_panel.h"
#include "mpv_video_window.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

namespace {

void updateQualityBox(ControlPanel &ui, MpvVideoWindow *video)
{
    const bool loadedOnline = video && !video->property("vt_last_input").toString().isEmpty() &&
                              !video->property("vt_last_is_local").toBool();
    ui.qualityBox->setVisible(loadedOnline || looksLikeOnlineAddress(ui.urlEdit->text()));
}

void updatePlayToolTip(ControlPanel &ui, const MpvVideoWindow *video)
{
    ui.playBtn->setToolTip(video && video->isPlaying() ? QStringLiteral("Pause (Space)")
                                                       : QStringLiteral("Play (Space)"));
}

} // namespace

void addControlToolTips(ControlPanel &ui)
{
    ui.accountBtn->setToolTip(QStringLiteral("Account"));
    ui.playBtn->setToolTip(QStringLiteral("Play (Space)"));
    ui.volumeIcon->setToolTip(QStringLiteral("Volume (Up/Down, M mutes)"));
    const QString mode = QStringLiteral(
        "3D mode: OFF, SBS or TB for shutter glasses with the 3D Dongle, RB for red-cyan glasses");
    ui.modeBox->setToolTip(mode);
    ui.cb3dMode->setToolTip(mode);
    const QString quality = QStringLiteral("Video quality of online streams");
    ui.qualityBox->setToolTip(quality);
    ui.cbVideoQuality->setToolTip(quality);
    const QString advance =
        QStringLiteral("Base advance: timing offset of the shutter glasses (0 to 15)");
    ui.advanceBox->setToolTip(advance);
    ui.advSlider->setToolTip(advance);
    ui.advPrevBtn->setToolTip(QStringLiteral("Base advance down"));
    ui.advNextBtn->setToolTip(QStringLiteral("Base advance up"));
    ui.progressSlider->setToolTip(QStringLiteral("Position: click or drag to seek (Left/Right)"));
    ui.timeLabel->setToolTip(QStringLiteral("Elapsed time"));
    ui.durationLabel->setToolTip(QStringLiteral("Duration"));
    ui.urlEdit->setToolTip(QStringLiteral("A video file's path or a web address; Enter opens it"));
}

bool looksLikeOnlineAddress(const QString &text)
{
    static const QStringList schemes = {"http", "https", "rtsp", "rtsps", "rtmp", "rtmps"};
    const QUrl url(text.trimmed());
    return url.isValid() && schemes.contains(url.scheme().toLower()) && !url.host().isEmpty();
}

void followMediaKind(ControlPanel &ui, MpvVideoWindow *partner, QObject *context)
{
    // ui lives as long as context (the control window); the video window may go first.
    const QPointer<MpvVideoWindow> video(partner);
    updateQualityBox(ui, video);
    QObject::connect(ui.urlEdit, &QLineEdit::textChanged, context,
                     [&ui, video] { updateQualityBox(ui, video); });
    if (!video)
        return;
    QObject::connect(video, &MpvVideoWindow::statusChanged, context,
                     [&ui, video] { updateQualityBox(ui, video); });
    QObject::connect(video, &MpvVideoWindow::playbackStateChanged, context,
                     [&ui, video] { updatePlayToolTip(ui, video); });
}
