#pragma once

#include <QString>

class QLabel;

// Shows text in the status label as exactly two lines (longer text is cut by the label's
// bounds) and remembers the full text in the label's "vt_full_status" property, so that it can
// be laid out again after a resize.
void setStatusText(QLabel *label, const QString &text);

// Lays the remembered full text (or, without one, the current text) out again.
void reapplyStatusText(QLabel *label);
