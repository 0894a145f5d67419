#include "deep_link.h"

#include <QByteArray>

QString deepLinkToUrl(const QString &argument)
{
    QString text = argument.trimmed();
    if (text.isEmpty() || !text.startsWith(QLatin1String("corvalis:"), Qt::CaseInsensitive))
        return QString();
    text = text.mid(text.indexOf(QLatin1Char(':')) + 1);
    qsizetype slashes = 0;
    while (slashes < text.size() && text.at(slashes) == QLatin1Char('/'))
        ++slashes;
    text = text.mid(slashes).trimmed();
    if (text.isEmpty())
        return QString();
    text = QString::fromUtf8(QByteArray::fromPercentEncoding(text.toUtf8())).trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.contains(QLatin1String("://")))
        text.prepend(QLatin1String("https://"));
    return text;
}
