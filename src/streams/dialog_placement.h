#pragma once

class QDialog;

// Sizes a dialog to its contents and centres it on the available area of its parent's screen
// (the primary screen without one), keeping its top-left corner inside that area.
void placeDialogOnParentScreen(QDialog *dialog);
