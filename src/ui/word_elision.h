#pragma once

#include <QString>

class QFontMetrics;

// The text as it fits in width pixels: whole when it fits, else cut after the last whole word
// that leaves room for "…" (words end at spaces and at the . _ - of file names), the separators
// before the cut dropped. Where no word end keeps at least half the width (one long word, a
// path), it is cut between letters instead.
QString elideAtWordEnd(const QString &text, const QFontMetrics &metrics, int width);
