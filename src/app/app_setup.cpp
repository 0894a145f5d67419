#include "app_setup.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

void applyApplicationIdentity(QApplication &app)
{
    QApplication::setApplicationVersion(QStringLiteral("0.14"));
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    struct Entry {
        QPalette::ColorGroup group;
        QPalette::ColorRole role;
        QColor colour;
    };
    const Entry entries[] = {
        {QPalette::All, QPalette::Window, QColor(0, 16, 30)},
        {QPalette::All, QPalette::WindowText, QColor(221, 221, 221)},
        {QPalette::All, QPalette::Base, QColor(0, 32, 46)},
        {QPalette::All, QPalette::AlternateBase, QColor(0, 26, 40)},
        {QPalette::All, QPalette::Text, QColor(221, 221, 221)},
        {QPalette::All, QPalette::Button, QColor(0, 32, 46)},
        {QPalette::All, QPalette::ButtonText, QColor(221, 221, 221)},
        {QPalette::All, QPalette::BrightText, QColor(255, 255, 255)},
        {QPalette::All, QPalette::Highlight, QColor(0, 85, 119)},
        {QPalette::All, QPalette::HighlightedText, QColor(255, 255, 255)},
        {QPalette::All, QPalette::ToolTipBase, QColor(0, 16, 30)},
        {QPalette::All, QPalette::ToolTipText, QColor(221, 221, 221)},
        {QPalette::Disabled, QPalette::WindowText, QColor(119, 119, 119)},
        {QPalette::Disabled, QPalette::Text, QColor(119, 119, 119)},
        {QPalette::Disabled, QPalette::ButtonText, QColor(119, 119, 119)},
        // Fusion draws disabled menu text a second time, one pixel down and right, in this
        // colour (an engraved look meant for light themes); on the dark panels that copy made
        // the grey entries look doubled and brighter than the enabled ones.
        {QPalette::Disabled, QPalette::Light, QColor(0, 0, 0, 0)},
    };
    QPalette palette;
    for (const Entry &entry : entries)
        palette.setColor(entry.group, entry.role, entry.colour);
    QApplication::setPalette(palette);

    app.setOrganizationName(QStringLiteral("Veltrane Tech"));
    app.setApplicationName(QStringLiteral("Tandemvue"));
    // Lets the desktop match the windows to the installed entry (its icon and name).
    QGuiApplication::setDesktopFileName(QStringLiteral("tandemvue"));
}
