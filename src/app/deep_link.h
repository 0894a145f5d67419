#pragma once

#include <QString>

// Turns a "corvalis:" link into the address of the media it carries; empty when the argument is
// not such a link.
QString deepLinkToUrl(const QString &argument);
