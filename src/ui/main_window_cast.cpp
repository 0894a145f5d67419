// The control window's side of casting from the phone: the phone's session (CastController) opens
// its items through the control window, and the cast button shows whether a phone is connected.

#include "main_window.h"

#include "cast_controller.h"
#include "cast_info_dialog.h"
#include "cast_setup.h"
#include "playback_model.h"
#include "player_commands.h"
#include "progress_display.h"
#include "stereo_controller.h"

#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

void MainWindow::setUpCasting()
{
    CastController::Hooks hooks;
    // The phone knows four modes: the nearest of them for the others.
    hooks.phoneMode = [this] {
        return phoneModeNumber(stereo->mode());
    };
    hooks.openOutside = [this](const QString &address, const MediaStart &start) {
        return openOutsideMedia(address, AddressSource::Cast, start);
    };
    cast = new CastController(playback, commands, std::move(hooks), this);
    connect(cast, &CastController::connectionChanged, this, &MainWindow::onCastConnectionChanged);
    // What played is gone: nothing of it stays in the field or the progress display.
    connect(cast, &CastController::playerClosed, this, [this] {
        progress->clear();
        ui.urlEdit->clear();
    });
    onCastConnectionChanged(false);
    cast->start(castServerPort(), castInstanceName(), castAllowedOrigins());
}

void MainWindow::showCastInfo()
{
    CastInfoDialog dialog(thisComputerCastConnection(cast->listeningPort(), cast->isAdvertised()),
                          this);
    dialog.exec();
}

void MainWindow::onCastConnectionChanged(bool connected)
{
    if (!ui.castBtn)
        return;
    ui.castBtn->setIcon(QIcon(connected ? QStringLiteral(":/icons/cast_connected.svg")
                                        : QStringLiteral(":/icons/cast.svg")));
    ui.castBtn->setToolTip(connected ? QStringLiteral("Another device is connected")
                                     : QStringLiteral("Show casting information"));
}
