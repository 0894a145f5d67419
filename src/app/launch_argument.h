#pragma once

#include <QString>
#include <QStringList>

struct LaunchChoice {
    // What this process opens once it runs as the primary instance: a deep link's address or an
    // existing file's absolute path.
    QString startupMedia;
    // What a secondary instance forwards: only deep links, never plain file paths.
    QString handoffText;
};

// The first usable argument wins; arguments[0] is the program itself.
LaunchChoice chooseLaunchArgument(const QStringList &arguments);
