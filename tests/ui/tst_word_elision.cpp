/*
 * Checks word-end elision against real font metrics, with widths computed from the application
 * font, so no pixel count depends on the machine. A table supplies names and the part expected to
 * survive; one test turns each row into a width and an exact result. A second test sends a long
 * message through twoLineText() and checks that its second line obeys the same rule.
 */
#include "status_line.h"
#include "word_elision.h"

#include <QApplication>
#include <QFontMetrics>
#include <QtTest>

// Long names end at a word: the elision as a table, each width made from what must fit.
class TstWordElision : public QObject {
    Q_OBJECT

private slots:
    void elidesAtTheEndOfAWord_data();
    void elidesAtTheEndOfAWord();
    void statusLineEndsAtAWord();
};

void TstWordElision::elidesAtTheEndOfAWord_data()
{
    QTest::addColumn<QString>("text");
    // What is kept before the "…" (the width is just enough for it); empty: cut between letters.
    QTest::addColumn<QString>("kept");
    // Shared by two rows, which differ only in the width the test derives for them.
    const QString holiday = "The very long name of a holiday video recorded on the beach.mkv";
    QTest::newRow("fits: whole") << "Short name.mkv"
                                 << "Short name.mkv";
    QTest::newRow("words") << holiday << "The very long name of a holiday";
    QTest::newRow("never a half word: the width a letter short of the next word")
        << holiday << "The very long name";
    QTest::newRow("the separators before the cut go") << "Part one, the beginning - and more of it"
                                                      << "Part one";
    QTest::newRow("dots and underscores of a file name") << "The.Grand.Tour.S01E02.2160p.HDR.mkv"
                                                         << "The.Grand.Tour.S01E02";
    QTest::newRow("snake_case") << "holiday_in_the_mountains_2026_final_cut.mp4"
                                << "holiday_in_the_mountains";
    QTest::newRow("one long word: between letters") << "Supercalifragilisticexpialidocious_2026.mkv"
                                                    << "";
    // Breaking at the only space would leave just "A", so the expected result is the plain cut
    // between letters.
    QTest::newRow("a first word that keeps too little: between letters")
        << "A remarkablylongsecondwordwithoutanybreakatall.mkv"
        << "";
}

void TstWordElision::elidesAtTheEndOfAWord()
{
    QFETCH(QString, text);
    QFETCH(QString, kept);
    const QFontMetrics metrics(QApplication::font());
    const QString ellipsis(QChar(0x2026));
    // Exactly the text's own width must still count as fitting, with no ellipsis added.
    if (kept == text) {
        QCOMPARE(elideAtWordEnd(text, metrics, metrics.horizontalAdvance(text)), text);
        return;
    }
    if (kept.isEmpty()) {
        // Two thirds of the full width forces a cut; the result must then equal Qt's own right
        // elision.
        const int width = metrics.horizontalAdvance(text) * 2 / 3;
        QCOMPARE(elideAtWordEnd(text, metrics, width),
                 metrics.elidedText(text, Qt::ElideRight, width));
        return;
    }
    int width = metrics.horizontalAdvance(kept + ellipsis);
    // With "The very long name" kept, the search starts at 19 and finds the space at 21, so the
    // width fits "The very long name o…" and "of" must go entirely.
    if (QString(QTest::currentDataTag()).startsWith("never a half word")) {
        // Room for all but the last letter of the next word.
        const int next = text.indexOf(' ', kept.size() + 1);
        width = metrics.horizontalAdvance(text.left(next - 1) + ellipsis);
    }
    const QString shown = elideAtWordEnd(text, metrics, width);
    QCOMPARE(shown, kept + ellipsis);
    QVERIFY(metrics.horizontalAdvance(shown) <= width);
}

void TstWordElision::statusLineEndsAtAWord()
{
    // The second line of the status line ends at a word too.
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString text = "File not found: The very long name of a holiday video that somebody "
                         "recorded on the beach in summer 2026 and never renamed.mkv";
    // The text is more than three times as long as this sample, so two lines can't hold it and the
    // second must be elided.
    const int width = metrics.horizontalAdvance("File not found: The very long name of");
    const QStringList lines = twoLineText(text, font, width).split('\n');
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[1].endsWith(QChar(0x2026)), qPrintable(lines[1]));
    const QString kept = lines[1].chopped(1);
    // With the ellipsis removed, the line must be followed in the text by a space or the dot of
    // ".mkv"; a half word such as "holi" is followed by a letter and fails.
    QVERIFY2(text.contains(kept + ' ') || text.contains(kept + '.'), qPrintable(kept));
    QVERIFY(metrics.horizontalAdvance(lines[1]) <= width);
}

QTEST_MAIN(TstWordElision)
#include "tst_word_elision.moc"
