#pragma once

#include <QLabel>
#include <QString>

class QFont;

// Lays text out in at most two lines of the given width, breaking at spaces where it can and
// anywhere else where it must (a long path has none); what does not fit ends the second line
// with an ellipsis after its last whole word. A width of 0 or less leaves the text as it is.
QString twoLineText(const QString &text, const QFont &font, int width);

// The control window's status line: the text as exactly two lines, elided to the label's width
// (never widening the label or its window; the whole text is then the tooltip), laid out again
// whenever the label's width changes.
class StatusLine : public QLabel {
    Q_OBJECT

public:
    StatusLine(const QString &text, QWidget *parent);

    void setStatus(const QString &text);
    // The whole text last set, however it is shown.
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layOut();

    QString m_full;
};
