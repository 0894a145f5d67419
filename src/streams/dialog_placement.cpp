/*
 * Centres a dialog on a screen's available area, settling its size first because the position is
 * worked out from it.
 */
#include "dialog_placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

QPoint centredDialogPosition(const QSize &dialog, const QRect &area)
{
    QRect frame(QPoint(0, 0), dialog);
    frame.moveCenter(area.center());
    // On an area 400 wide starting at 0, a 500-wide dialog would start near -50; max brings it
    // back to 0.
    return QPoint(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}

void placeDialogOnParentScreen(QDialog *dialog)
{
    dialog->adjustSize();
    const QWidget *parent = dialog->parentWidget();
    const QScreen *screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    dialog->move(centredDialogPosition(dialog->size(), screen->availableGeometry()));
}
