#pragma once

#include <QString>

class QFont;
class QLabel;

// Lays text out in at most two lines of the given width, breaking at spaces where it can and
// anywhere else where it must (a long path has none); what does not fit ends the second line
// with an ellipsis. A width of 0 or less leaves the text as it is.
QString twoLineText(const QString &text, const QFont &font, int width);

// Shows text in the status label as exactly two lines, elided to the label's width (never
// widening the label or its window; the whole text is then the label's tooltip), and remembers
// the full text in the label's "vt_full_status" property, so that it can be laid out again after
// a resize.
void setStatusText(QLabel *label, const QString &text);

// Lays the remembered full text (or, without one, the current text) out again.
void reapplyStatusText(QLabel *label);
