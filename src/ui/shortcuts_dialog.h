#pragma once

#include <QDialog>

// The list of keys, made from the same table that routes them: one row per action, its keys on
// the left and what it does on the right. Modal and frameless like the other dialogs; Escape,
// the close button and K again close it.
class ShortcutsDialog : public QDialog {
    Q_OBJECT

public:
    explicit ShortcutsDialog(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
