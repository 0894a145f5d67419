#include "status_line.h"

#include "word_elision.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTextLayout>

namespace {

constexpr int kLines = 2;

} // namespace

QString twoLineText(const QString &text, const QFont &font, int width)
{
    if (width <= 0 || text.isEmpty())
        return text;
    const QString flat = QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '));
    QTextLayout layout(flat, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int rest = -1;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() == kLines - 1) {
            rest = line.textStart();
            break;
        }
        lines.append(flat.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    if (rest >= 0) {
        const QFontMetrics metrics(font);
        lines.append(elideAtWordEnd(flat.mid(rest).trimmed(), metrics, width));
    }
    return lines.join(QLatin1Char('\n'));
}

StatusLine::StatusLine(const QString &text, QWidget *parent) : QLabel(text, parent), m_full(text) {}

void StatusLine::setStatus(const QString &text)
{
    m_full = text;
    layOut();
}

void StatusLine::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    layOut();
}

void StatusLine::showEvent(QShowEvent *event)
{
    QLabel::showEvent(event);
    layOut();
}

void StatusLine::layOut()
{
    // The label takes the width the window gives it; its text never asks for more (its least
    // width is set explicitly, so the text's own does not count).
    setWordWrap(false);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int height = kLines * QFontMetrics(font()).lineSpacing() + 2;
    setMinimumHeight(height);
    setMaximumHeight(height);
    // A label not laid out yet has no width of its own; its show event lays the text out again.
    const int width = isVisible() ? contentsRect().width() : 0;
    const QString shown = twoLineText(m_full, font(), width);
    if (text() != shown)
        setText(shown);
    const auto bare = [](QString s) {
        s.remove(QLatin1Char('\n'));
        s.remove(QLatin1Char(' '));
        return s;
    };
    setToolTip(bare(shown) == bare(m_full) ? QString() : m_full);
}
