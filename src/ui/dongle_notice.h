#pragma once

#include <QString>

class QWidget;

// Shows a short, independent toast with `text` in the middle of the parent's screen (the
// primary screen without a parent) for two seconds. Every call makes a new toast.
void showDonglePanel(QWidget *parent, const QString &text);
