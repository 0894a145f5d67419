#include "dongle_plug_rule.h"

namespace {

int firstIndexOf(const QList<ComboChoice> &choices, const QString &code)
{
    for (int i = 0; i < choices.size(); ++i)
        if (choices[i].value.toString() == code)
            return i;
    return -1;
}

} // namespace

int stereoModeIndexAfterPlugChange(const QList<ComboChoice> &choices, int currentIndex,
                                   bool plugged)
{
    if (!plugged)
        return firstIndexOf(choices, QStringLiteral("off"));
    if (currentIndex < 0 || currentIndex >= choices.size())
        return -1;
    const QString current = choices[currentIndex].value.toString();
    if (current != QLatin1String("off") && current != QLatin1String("rb"))
        return -1;
    return firstIndexOf(choices, QStringLiteral("sbs"));
}
