#pragma once

#include "plug_dongle_prompt.h"

#include <QDialog>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QWidget>

// The dongle toasts and the plug-in prompt of a control window, found as a user sees them.
namespace DongleWidgets {

inline QList<QDialog *> toastsOf(QWidget *window)
{
    QList<QDialog *> toasts;
    for (QWidget *panel : window->findChildren<QWidget *>(QStringLiteral("vtDonglePanel")))
        if (auto *dialog = qobject_cast<QDialog *>(panel->parentWidget()))
            toasts.append(dialog);
    return toasts;
}

inline QStringList toastTexts(QWidget *window)
{
    QStringList texts;
    for (QDialog *toast : toastsOf(window))
        if (auto *label = toast->findChild<QLabel *>())
            texts.append(label->text());
    return texts;
}

inline QList<QDialog *> promptsOf(QWidget *window)
{
    QList<QDialog *> prompts;
    for (QWidget *root : window->findChildren<QWidget *>(QStringLiteral("plugDongleRoot")))
        if (auto *dialog = qobject_cast<QDialog *>(root->parentWidget()))
            prompts.append(dialog);
    return prompts;
}

} // namespace DongleWidgets
