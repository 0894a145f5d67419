#pragma once

#include <QMargins>
#include <QString>

class QDialog;
class QFrame;
class QVBoxLayout;

// The frameless dialogs' common shape: a transparent, modal, frameless dialog holding one rounded
// root panel ("aboutRoot": background #00101E, 1 px #888 border, 10 px radius, labels #ddd,
// then the rules in rootStyle) whose layout starts with the "✕" close button
// ("aboutCloseBtn", which accepts the dialog) in its own right-aligned row and a bold, centred
// plain-text title of titleScale times the default point size.
struct FramedDialogParts {
    QFrame *root = nullptr;
    QVBoxLayout *layout = nullptr;
};

FramedDialogParts buildFramedDialog(QDialog *dialog, const QString &rootStyle,
                                    const QMargins &margins, const QString &title,
                                    qreal titleScale);
