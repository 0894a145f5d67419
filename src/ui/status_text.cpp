#include "status_text.h"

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
        lines.append(metrics.elidedText(flat.mid(rest).trimmed(), Qt::ElideRight, width));
    }
    return lines.join(QLatin1Char('\n'));
}

void setStatusText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setProperty("vt_full_status", text);
    // The label takes the width the window gives it; its text never asks for more (its least
    // width is set explicitly, so the text's own does not count).
    label->setWordWrap(false);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int height = kLines * QFontMetrics(label->font()).lineSpacing() + 2;
    label->setMinimumHeight(height);
    label->setMaximumHeight(height);
    // A label not laid out yet has no width of its own; its show event lays the text out again.
    const int width = label->isVisible() ? label->contentsRect().width() : 0;
    const QString shown = twoLineText(text, label->font(), width);
    label->setText(shown);
    const auto bare = [](QString s) {
        s.remove(QLatin1Char('\n'));
        s.remove(QLatin1Char(' '));
        return s;
    };
    label->setToolTip(bare(shown) == bare(text) ? QString() : text);
}

void reapplyStatusText(QLabel *label)
{
    if (!label)
        return;
    const QString full = label->property("vt_full_status").toString();
    setStatusText(label, full.isEmpty() ? label->text() : full);
}
