#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QDialog;

// Where a dialog of this size goes on this available area: centred, but never left of or above
// the area.
QPoint centredDialogPosition(const QSize &dialog, const QRect &area);

// Sizes a dialog to its contents and centres it on the available area of its parent's screen
// (the primary screen without one), keeping its top-left corner inside that area.
void placeDialogOnParentScreen(QDialog *dialog);
