#include "file_stereo_rule.h"

#include "stereo_settings.h"

QString modeCodeForFile(const std::optional<QString> &remembered, const StereoDetection &detected,
                        const QString &storedMode, const QString &outputFor3D)
{
    if (remembered)
        return *remembered;
    if (!detected.layout)
        return storedMode;
    if (!detected.layout->isStereo())
        return QStringLiteral("off");
    const QString &storedCode = isKnownStereoModeCode(outputFor3D) ? outputFor3D : storedMode;
    if (storedCode == QLatin1String("sbs") || storedCode == QLatin1String("tb"))
        return detected.layout->packing == StereoPacking::TopBottom ? QStringLiteral("tb")
                                                                    : QStringLiteral("sbs");
    // The anaglyphs, the passive screens and the TVs take the eyes from the file's own layout.
    if (isKnownStereoModeCode(storedCode))
        return storedCode;
    return QStringLiteral("off");
}
