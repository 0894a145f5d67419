#include "dialog_placement.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

void placeDialogOnParentScreen(QDialog *dialog)
{
    dialog->adjustSize();
    const QWidget *parent = dialog->parentWidget();
    const QScreen *screen = parent ? parent->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect frame(QPoint(0, 0), dialog->size());
    frame.moveCenter(area.center());
    dialog->move(std::max(frame.left(), area.left()), std::max(frame.top(), area.top()));
}
