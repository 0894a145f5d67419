// The control window's side of the 3D output: the stored choices and the selectors follow the 3D
// controller (stereo_choices, stereo_selectors), the video window presents what it holds, and the
// dongle's coming and going reaches it.

#include "main_window.h"

#include "dongle_notice.h"
#include "file_stereo.h"
#include "mpv_video_window.h"
#include "playback_model.h"
#include "plug_dongle_prompt.h"
#include "stereo_choices.h"
#include "stereo_controller.h"
#include "stereo_selectors.h"

#include <QGroupBox>

void MainWindow::restoreStereo()
{
    new StereoChoices(stereo);
    auto *selectors =
        new StereoSelectors({ui.cb3dMode, ui.cbAnaglyph, ui.advanceBox}, stereo, commands, this);
    if (videoWindow)
        connect(
            stereo, &StereoController::changed, videoWindow,
            [this](const StereoSettings &settings) { videoWindow->setStereoSettings(settings); });
    // Restoring is not a user's choice: it neither prompts, nor announces, nor stores. What it
    // restores is shown even where it changed nothing.
    StereoChoices::restore(stereo);
    selectors->show(stereo->settings());
    if (videoWindow)
        videoWindow->setStereoSettings(stereo->settings());
}

void MainWindow::setUpFileStereo()
{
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

void MainWindow::onDonglePluggedChanged(bool plugged)
{
    if (plugged)
        closePlugDonglePrompt(this);
    showDonglePanel(this, plugged ? QStringLiteral("3D Dongle is plugged")
                                  : QStringLiteral("3D Dongle is unplugged"));
    // The glasses come on in the packing of the file that is open, and go off with the dongle.
    stereo->setDonglePlugged(plugged);
}
