#pragma once

#include <QSize>

class QDialog;
class QScrollArea;
class QWidget;

// Dialogs that fit the screen at any scale: the part of a dialog that may grow taller than a
// small or highly scaled screen goes into a scroll area, and the dialog is sized to its contents
// but never beyond the available area of its parent's screen.

// A frameless, transparent scroll area (no horizontal scrolling) holding body, which becomes
// its widget; put it where the body would have gone.
QScrollArea *scrollableBody(QWidget *body, QWidget *parent);

// The dialog at its wanted size (its contents', or at least wanted when given), its minimum
// and that size kept inside the available area of its parent's screen (the primary screen
// without one), centred there with its top-left corner inside the area.
void fitDialogToScreen(QDialog *dialog, QSize wanted = QSize());
