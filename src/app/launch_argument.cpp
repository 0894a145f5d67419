#include "launch_argument.h"

#include "deep_link.h"

#include <QFileInfo>

LaunchChoice chooseLaunchArgument(const QStringList &arguments)
{
    LaunchChoice choice;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString link = deepLinkToUrl(arguments.at(i));
        if (!link.isEmpty()) {
            choice.startupMedia = link;
            choice.handoffText = link;
            break;
        }
        const QFileInfo file(arguments.at(i));
        if (!arguments.at(i).isEmpty() && file.exists() && file.isFile()) {
            choice.startupMedia = file.absoluteFilePath();
            break;
        }
    }
    return choice;
}
