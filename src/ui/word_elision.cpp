/*
 * Shortens text to a pixel width by trying cuts at word ends, longest first, and leaves the rest
 * to Qt's own elision.
 */
#include "word_elision.h"

#include <QFontMetrics>

namespace {

const QChar kEllipsis(0x2026);

bool endsWord(QChar c)
{
    return c.isSpace() || c == QLatin1Char('.') || c == QLatin1Char('_') || c == QLatin1Char('-') ||
           c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char(':');
}

} // namespace

QString elideAtWordEnd(const QString &text, const QFontMetrics &metrics, int width)
{
    if (width <= 0 || metrics.horizontalAdvance(text) <= width)
        return text;
    // From the longest cut down: the first that fits is the one that keeps most.
    for (qsizetype end = text.size() - 1; end > 0; --end) {
        // A run of separators gives one cut, before its first: in "ab - cd" only index 2 passes,
        // giving "ab…".
        if (!endsWord(text.at(end)) || endsWord(text.at(end - 1)))
            continue;
        const QString cut = text.left(end) + kEllipsis;
        const int advance = metrics.horizontalAdvance(cut);
        if (advance > width)
            continue;
        // At width 200 a cut of 100 px is kept, while one of 99 ends the search.
        if (2 * advance >= width)
            return cut;
        break;
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}
