#include "stereo_layout_text.h"

#include <QStringList>

QString layoutText(const StereoLayout &layout)
{
    if (layout.twoViews)
        return layout.isStereo() ? QStringLiteral("two views") : QStringLiteral("two views, 2D");
    if (!layout.isStereo())
        return QStringLiteral("2D");
    QStringList words;
    if (layout.squeeze == EyeSqueeze::Half)
        words << QStringLiteral("half");
    else if (layout.squeeze == EyeSqueeze::Full)
        words << QStringLiteral("full");
    words << (layout.packing == StereoPacking::SideBySide ? QStringLiteral("SBS")
                                                          : QStringLiteral("TB"));
    QString text = words.join(QLatin1Char(' '));
    if (layout.rightFirst)
        text += QStringLiteral(", right first");
    return text;
}

QString layoutSourceText(LayoutSource source)
{
    switch (source) {
    case LayoutSource::Container:
        return QStringLiteral("container");
    case LayoutSource::FileName:
        return QStringLiteral("file name");
    case LayoutSource::Picture:
        return QStringLiteral("picture");
    case LayoutSource::None:
        break;
    }
    return QString();
}

QString twoViewProblemText(TwoViewProblem problem)
{
    switch (problem) {
    case TwoViewProblem::EngineBaseOnly:
        return QStringLiteral("This file has two views (spatial 3D video), but this player's "
                              "engine decodes only the first: shown in 2D");
    case TwoViewProblem::NotAView:
        return QStringLiteral("The file's second layer is not a view: shown in 2D");
    case TwoViewProblem::MoreThanTwoViews:
        return QStringLiteral("The file has more than two views: its first is shown in 2D");
    case TwoViewProblem::SizesDiffer:
        return QStringLiteral("The file's two views differ in size: its first is shown in 2D");
    case TwoViewProblem::SecondViewDamaged:
        return QStringLiteral("The file's second view cannot be decoded: its first is shown "
                              "in 2D");
    case TwoViewProblem::None:
        break;
    }
    return QString();
}
