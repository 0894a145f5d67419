/*
 * Turns the build settings and the running program's path into the updater's default
 * configuration.
 */
#include "player_update_config.h"

#include "installer_launcher.h"

#include <QCoreApplication>
#include <QRegularExpression>

#ifndef TANDEMVUE_WEB_ORIGIN
#error "TANDEMVUE_WEB_ORIGIN must name the maker's web origin"
#endif
#ifndef TANDEMVUE_UPDATE_PUBLIC_KEY
#define TANDEMVUE_UPDATE_PUBLIC_KEY ""
#endif

QByteArray publicKeyFromHex(const QString &hex)
{
    // The whole text must match first, because fromHex skips characters that are not hex digits;
    // 64 digits then give 32 bytes.
    static const QRegularExpression pattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));
    const QString trimmed = hex.trimmed();
    return pattern.match(trimmed).hasMatch() ? QByteArray::fromHex(trimmed.toLatin1())
                                             : QByteArray();
}

PlayerUpdateConfig defaultPlayerUpdateConfig()
{
    PlayerUpdateConfig config;
    config.webOrigin = QStringLiteral(TANDEMVUE_WEB_ORIGIN);
    // Several slashes may end the setting, so "site//" is cut twice to "site".
    while (config.webOrigin.endsWith(QLatin1Char('/')))
        config.webOrigin.chop(1);
    config.publicKey = publicKeyFromHex(QStringLiteral(TANDEMVUE_UPDATE_PUBLIC_KEY));
    config.installerKind = platformInstallerKind();
    // The program's own path decides whether a package may replace it.
    config.mayHandOff = installedFromPackage(QCoreApplication::applicationFilePath().toStdString());
    return config;
}
