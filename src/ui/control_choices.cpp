#include "control_choices.h"

QList<ComboChoice> stereoModeChoices()
{
    return {{QStringLiteral("OFF"), QStringLiteral("off")},
            {QStringLiteral("SBS"), QStringLiteral("sbs")},
            {QStringLiteral("TB"), QStringLiteral("tb")},
            {QStringLiteral("RB"), QStringLiteral("rb")}};
}

QList<ComboChoice> anaglyphChoices()
{
    return {{QStringLiteral("Simple"), QStringLiteral("simple")},
            {QStringLiteral("Dubois"), QStringLiteral("dubois")}};
}

QList<ComboChoice> qualityChoices()
{
    QList<ComboChoice> choices{{QStringLiteral("audio"), QStringLiteral("audio")}};
    for (int height : {144, 240, 360, 480, 720, 1080, 1440, 2160, 2560})
        choices.append({QString::number(height), height});
    return choices;
}

int stereoModeNumber(const QString &code)
{
    if (code == QLatin1String("sbs"))
        return 1;
    if (code == QLatin1String("tb"))
        return 2;
    if (code == QLatin1String("rb"))
        return 3;
    return 0;
}

QString stereoModeStoredCode(const QString &code)
{
    static const char *const codes[] = {"off", "sbs", "tb", "rb"};
    return QLatin1String(codes[stereoModeNumber(code)]);
}

QString stereoModeMessage(const QString &code)
{
    static const char *const messages[] = {"Off", "SBS", "TB", "RB"};
    return QLatin1String(messages[stereoModeNumber(code)]);
}

bool stereoModeNeedsDongle(const QString &code)
{
    const int mode = stereoModeNumber(code);
    return mode == 1 || mode == 2;
}

int restoredStereoModeIndex(const QList<ComboChoice> &choices, const QString &stored)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value.toString() == stored)
            return i;
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value.toString() == QLatin1String("off"))
            return i;
    return 0;
}

int restoredQualityIndex(const QList<ComboChoice> &choices, const QString &stored)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value.toString() == stored)
            return i;
    return kDefaultQualityIndex;
}

QString volumeIconPath(int volume)
{
    if (volume <= 0)
        return QStringLiteral(":/icons/volume0.svg");
    if (volume < 35)
        return QStringLiteral(":/icons/volume10.svg");
    if (volume < 66)
        return QStringLiteral(":/icons/volume50.svg");
    return QStringLiteral(":/icons/volume100.svg");
}
