#include "stereo_mode_codes.h"

int stereoModeCodeNumber(const QString &code)
{
    for (int number = 0; number < kStereoModeCodeCount; ++number)
        if (code == QLatin1String(kStereoModeCodes[number]))
            return number;
    return -1;
}
