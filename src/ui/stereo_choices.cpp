#include "stereo_choices.h"

#include "control_choices.h"
#include "player_settings.h"
#include "ui_log.h"

namespace {

QString anaglyphCode(AnaglyphStyle style)
{
    return style == AnaglyphStyle::Dubois ? QStringLiteral("dubois") : QStringLiteral("simple");
}

} // namespace

StereoChoices::StereoChoices(StereoController *stereo) : QObject(stereo)
{
    connect(stereo, &StereoController::changed, this, &StereoChoices::store);
}

StereoSettings StereoChoices::stored()
{
    StereoSettings restored;
    const QString mode = PlayerSettings::stereoMode();
    if (!isKnownStereoModeCode(mode))
        qCWarning(lcUi) << "the stored 3D mode" << mode << "is not one this version knows: OFF";
    const int index = restoredStereoModeIndex(stereoModeChoices(), mode);
    restored.mode = stereoModeFromCode(stereoModeChoices().value(index).value.toString());
    restored.swapEyes = PlayerSettings::swapEyes();
    restored.anaglyph = PlayerSettings::anaglyph() == QLatin1String("dubois")
                            ? AnaglyphStyle::Dubois
                            : AnaglyphStyle::Simple;
    restored.rightOnEvenLines = PlayerSettings::interleaveParity() == 1;
    return restored;
}

void StereoChoices::restore(StereoController *stereo)
{
    if (stereo)
        stereo->set(stored(), StereoChange::Start);
}

void StereoChoices::store(const StereoSettings &settings, unsigned parts, StereoChange change)
{
    const bool user = change == StereoChange::UserChoice;
    // The user's choices are kept for the next start; the dongle's switch is kept as the mode.
    if ((parts & ModePart) && (user || change == StereoChange::Dongle))
        PlayerSettings::setStereoMode(stereoModeCode(settings.mode));
    if (!user)
        return;
    if (parts & SwapPart)
        PlayerSettings::setSwapEyes(settings.swapEyes);
    if (parts & AnaglyphPart)
        PlayerSettings::setAnaglyph(anaglyphCode(settings.anaglyph));
    if (parts & PanelPart)
        PlayerSettings::setInterleaveParity(settings.rightOnEvenLines ? 1 : 0);
}
