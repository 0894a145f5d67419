#include "stereo_settings.h"

#include "stereo_mode_codes.h"

static_assert(kStereoModeCodeCount == kLastStereoMode + 1);

StereoMode stereoModeFromNumber(int number)
{
    return number >= 0 && number <= kLastStereoMode ? static_cast<StereoMode>(number)
                                                    : StereoMode::Off;
}

int phoneModeNumber(StereoMode mode)
{
    switch (mode) {
    case StereoMode::Off:
    case StereoMode::SideBySide:
    case StereoMode::TopBottom:
    case StereoMode::Anaglyph:
        return stereoModeNumber(mode);
    case StereoMode::GreenMagenta:
    case StereoMode::AmberBlue:
        return stereoModeNumber(StereoMode::Anaglyph);
    default:
        return stereoModeNumber(StereoMode::Off);
    }
}

QString stereoModeCode(StereoMode mode)
{
    return QLatin1String(
        kStereoModeCodes[stereoModeNumber(stereoModeFromNumber(stereoModeNumber(mode)))]);
}

bool isKnownStereoModeCode(const QString &code)
{
    return stereoModeCodeNumber(code) >= 0;
}

StereoMode stereoModeFromCode(const QString &code)
{
    return stereoModeFromNumber(stereoModeCodeNumber(code));
}
