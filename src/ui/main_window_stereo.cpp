// The control window's side of the 3D output: its selectors ask the 3D controller, and follow
// it; the video window presents what it holds; the stores keep the user's choices; the dongle's
// coming and going reaches it.

#include "main_window.h"

#include "command_texts.h"
#include "control_choices.h"
#include "dongle_notice.h"
#include "file_stereo.h"
#include "mpv_video_window.h"
#include "playback_model.h"
#include "player_commands.h"
#include "player_settings.h"
#include "plug_dongle_prompt.h"
#include "stereo_controller.h"
#include "ui_log.h"

#include <QComboBox>
#include <QGroupBox>
#include <QSignalBlocker>

void MainWindow::setUpFileStereo()
{
    connect(stereo, &StereoController::changed, this, &MainWindow::onStereoChanged);
    connect(ui.cb3dMode, &QComboBox::currentIndexChanged, this, &MainWindow::on3DModeChanged);
    connect(ui.cbAnaglyph, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool dubois = ui.cbAnaglyph->itemData(index) == QStringLiteral("dubois");
        commands->perform(PlayerAction::SetAnaglyph, CommandSource::Selector, dubois ? 1 : 0);
    });
    fileStereo = new FileStereo(stereo, commands, ui.layoutLabel, this);
    connect(fileStereo, &FileStereo::videoTracksPaired, this, [this](int left, int right) {
        if (playback)
            playback->pairVideoTracks(left, right);
    });
    if (playback) {
        fileStereo->setEngineDecodesViews(playback->engineDecodesViews());
        connect(fileStereo, &FileStereo::viewsPaired, this, [this](const TwoViewChoice &views) {
            if (playback)
                playback->pairViews(views.leftView, views.rightView, views.seekKeepsViews);
        });
        connect(playback, &PlaybackModel::viewsShown, fileStereo, &FileStereo::viewsShown);
    }
    if (videoWindow)
        connect(videoWindow, &MpvVideoWindow::stereoOutputRequested, stereo,
                [this] { stereo->setDonglePlugged(true); });
}

void MainWindow::restoreStereo()
{
    // Restoring is not a user's choice: it neither prompts, nor announces, nor stores.
    StereoSettings restored;
    const QString stored = PlayerSettings::stereoMode();
    if (!isKnownStereoModeCode(stored))
        qCWarning(lcUi) << "the stored 3D mode" << stored << "is not one this version knows: OFF";
    const int index = restoredStereoModeIndex(stereoModeChoices(), stored);
    restored.mode = stereoModeFromCode(stereoModeChoices().value(index).value.toString());
    restored.swapEyes = PlayerSettings::swapEyes();
    restored.anaglyph = PlayerSettings::anaglyph() == QLatin1String("dubois")
                            ? AnaglyphStyle::Dubois
                            : AnaglyphStyle::Simple;
    restored.rightOnEvenLines = PlayerSettings::interleaveParity() == 1;
    stereo->set(restored, StereoChange::Start);
    showStereo(stereo->settings());
}

void MainWindow::on3DModeChanged(int index)
{
    const StereoMode mode = stereoModeFromCode(ui.cb3dMode->itemData(index).toString());
    // The mode is applied even without the dongle; the prompt only asks for it.
    if (isFrameSequential(mode) && !stereo->donglePlugged())
        showPlugDonglePrompt(this);
    commands->perform(PlayerAction::SetStereoMode, CommandSource::Selector, stereoModeNumber(mode));
}

void MainWindow::onStereoChanged(const StereoSettings &settings, unsigned parts,
                                 StereoChange change)
{
    showStereo(settings);
    // The user's choices are kept for the next start; the dongle's switch is kept as the mode.
    if ((parts & ModePart) &&
        (change == StereoChange::UserChoice || change == StereoChange::Dongle))
        PlayerSettings::setStereoMode(stereoModeCode(settings.mode));
    if ((parts & SwapPart) && change == StereoChange::UserChoice)
        PlayerSettings::setSwapEyes(settings.swapEyes);
    if ((parts & AnaglyphPart) && change == StereoChange::UserChoice)
        PlayerSettings::setAnaglyph(settings.anaglyph == AnaglyphStyle::Dubois
                                        ? QStringLiteral("dubois")
                                        : QStringLiteral("simple"));
    if ((parts & PanelPart) && change == StereoChange::UserChoice)
        PlayerSettings::setInterleaveParity(settings.rightOnEvenLines ? 1 : 0);
    if ((parts & ModePart) && change == StereoChange::Dongle)
        commands->announce(stereoModeText(stereoModeNumber(settings.mode), false));
}

void MainWindow::showStereo(const StereoSettings &settings)
{
    {
        const QSignalBlocker blocker(ui.cb3dMode);
        ui.cb3dMode->setCurrentIndex(
            std::max(0, ui.cb3dMode->findData(stereoModeCode(settings.mode))));
    }
    {
        const QSignalBlocker blocker(ui.cbAnaglyph);
        ui.cbAnaglyph->setCurrentIndex(
            std::max(0, ui.cbAnaglyph->findData(settings.anaglyph == AnaglyphStyle::Dubois
                                                    ? QStringLiteral("dubois")
                                                    : QStringLiteral("simple"))));
    }
    // The mix means something only for the anaglyph; elsewhere it would only take the URL
    // field's room.
    ui.cbAnaglyph->setVisible(settings.mode == StereoMode::Anaglyph);
    // The glasses' timing likewise exists only while the dongle's packets go out.
    ui.advanceBox->setVisible(isFrameSequential(settings.mode));
    if (videoWindow)
        videoWindow->setStereoSettings(settings);
}

void MainWindow::onDonglePluggedChanged(bool plugged)
{
    if (plugged)
        closePlugDonglePrompt(this);
    showDonglePanel(this, plugged ? QStringLiteral("3D Dongle is plugged")
                                  : QStringLiteral("3D Dongle is unplugged"));
    // The glasses come on in the packing of the file that is open, and go off with the dongle.
    stereo->setDonglePlugged(plugged);
}
