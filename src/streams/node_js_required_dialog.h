#pragma once

#include <QDialog>

// The notice that online videos need a JavaScript runtime (deno, or Node.js 22 or later) and
// that the player wants a restart after installing one. It checks and stores nothing.
class NodeJsRequiredDialog : public QDialog {
    Q_OBJECT

public:
    explicit NodeJsRequiredDialog(QWidget *parent = nullptr);
};
