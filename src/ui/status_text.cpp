#include "status_text.h"

#include <QFontMetrics>
#include <QLabel>

void setStatusText(QLabel *label, const QString &text)
{
    if (!label)
        return;
    label->setProperty("vt_full_status", text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int height = 2 * QFontMetrics(label->font()).lineSpacing() + 2;
    label->setMinimumHeight(height);
    label->setMaximumHeight(height);
    label->setText(text);
}

void reapplyStatusText(QLabel *label)
{
    if (!label)
        return;
    const QString full = label->property("vt_full_status").toString();
    setStatusText(label, full.isEmpty() ? label->text() : full);
}
