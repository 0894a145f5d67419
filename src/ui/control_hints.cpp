#include "control_hints.h"

#include "clickable_progress_slider.h"
#include "control_panel.h"
#include "playback_model.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QUrl>

namespace {

void updateQualityBox(ControlPanel &ui, const PlaybackModel *playback)
{
    const bool loadedOnline =
        playback && !playback->lastInput().isEmpty() && !playback->lastInputIsLocal();
    ui.qualityBox->setVisible(loadedOnline || looksLikeOnlineAddress(ui.urlEdit->text()));
}

void updatePlayToolTip(ControlPanel &ui, const PlaybackModel *playback)
{
    ui.playBtn->setToolTip(playback && playback->isPlaying() ? QStringLiteral("Pause (Space)")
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

void followMediaKind(ControlPanel &ui, PlaybackModel *model, QObject *context)
{
    // ui lives as long as context (the control window); the model may go first.
    const QPointer<PlaybackModel> playback(model);
    updateQualityBox(ui, playback);
    QObject::connect(ui.urlEdit, &QLineEdit::textChanged, context,
                     [&ui, playback] { updateQualityBox(ui, playback); });
    if (!playback)
        return;
    QObject::connect(playback, &PlaybackModel::statusChanged, context,
                     [&ui, playback] { updateQualityBox(ui, playback); });
    QObject::connect(playback, &PlaybackModel::playbackStateChanged, context,
                     [&ui, playback] { updatePlayToolTip(ui, playback); });
}
