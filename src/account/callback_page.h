#pragma once

#include <QByteArray>
#include <QString>

// The page the browser shows once its redirect reached the player: a self-contained UTF-8
// HTML5 document whose footer carries the organisation line (escaped) and the current year.
QByteArray callbackPageHtml(const QString &organisationLine);
// The plain page for any other request on the loopback listener.
QByteArray callbackFailurePageHtml();
