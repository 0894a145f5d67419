#include "eye_layout.h"
#include "frame_size.h"
#include "overlay_placement.h"
#include "stream_format.h"
#include "subtitle_areas.h"
#include "window_title.h"

#include <QtTest>

class TestVideoRules : public QObject {
    Q_OBJECT

private slots:
    void streamQuality_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("format");
        QTest::newRow("spaces around a height") << " 1080 "
                                                << "1080"
                                                << "bestvideo[height<=1080]+bestaudio/best";
        QTest::newRow("audio in capitals") << "AUDIO"
                                           << "audio"
                                           << "bestaudio/best";
        QTest::newRow("zero") << "0"
                              << "720"
                              << "bestvideo[height<=720]+bestaudio/best";
        QTest::newRow("negative") << "-5"
                                  << "720"
                                  << "bestvideo[height<=720]+bestaudio/best";
        QTest::newRow("words") << "hd"
                               << "720"
                               << "bestvideo[height<=720]+bestaudio/best";
        QTest::newRow("leading zeros") << "0480"
                                       << "480"
                                       << "bestvideo[height<=480]+bestaudio/best";
        QTest::newRow("empty") << ""
                               << "720"
                               << "bestvideo[height<=720]+bestaudio/best";
    }
    void streamQuality()
    {
        QFETCH(QString, input);
        QFETCH(QString, stored);
        QFETCH(QString, format);
        QCOMPARE(normalizeStreamQuality(input), stored);
        QCOMPARE(ytdlFormatFor(normalizeStreamQuality(input)), format);
    }

    void formatOfUnnormalisedText()
    {
        // The format rule stands on its own: only the exact "audio" is audio.
        QCOMPARE(ytdlFormatFor("Audio"), QString("bestvideo[height<=720]+bestaudio/best"));
        QCOMPARE(ytdlFormatFor("360"), QString("bestvideo[height<=360]+bestaudio/best"));
    }

    void frameSize_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<bool>("fullScreen");
        QTest::addColumn<QSize>("frame");
        QTest::newRow("4k full screen") << QSize(3840, 2160) << true << QSize(1280, 720);
        QTest::newRow("portrait full screen") << QSize(1000, 2000) << true << QSize(360, 720);
        QTest::newRow("large window") << QSize(2560, 1440) << false << QSize(2560, 1440);
        QTest::newRow("720p full screen") << QSize(1280, 720) << true << QSize(1280, 720);
        QTest::newRow("small full screen") << QSize(800, 600) << true << QSize(800, 600);
        QTest::newRow("1366x768 full screen") << QSize(1366, 768) << true << QSize(1280, 719);
        QTest::newRow("thin strip keeps 64") << QSize(10000, 50) << true << QSize(1280, 64);
    }
    void frameSize()
    {
        QFETCH(QSize, window);
        QFETCH(bool, fullScreen);
        QFETCH(QSize, frame);
        QCOMPARE(frameSizeFor(window.width(), window.height(), fullScreen), frame);
    }

    // Frame display size (sample aspect applied), mode and window in pixels to the eye's
    // rectangle, origin bottom-left.
    void eyeRect_data()
    {
        QTest::addColumn<QSize>("frame");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QRect>("eye");
        QTest::newRow("half top-bottom, 16:10 window")
            << QSize(640, 360) << 2 << QSize(800, 500) << QRect(0, 25, 800, 450);
        QTest::newRow("half top-bottom, square window")
            << QSize(640, 360) << 2 << QSize(500, 500) << QRect(0, 109, 500, 281);
        QTest::newRow("full top-bottom at 1.2 exactly")
            << QSize(600, 500) << 2 << QSize(800, 500) << QRect(0, 83, 800, 333);
        QTest::newRow("top-bottom just above 1.2 is half-height")
            << QSize(601, 500) << 2 << QSize(800, 500) << QRect(99, 0, 601, 500);
        QTest::newRow("full side-by-side, wide window")
            << QSize(1280, 360) << 1 << QSize(1280, 540) << QRect(160, 0, 960, 540);
        QTest::newRow("full side-by-side at 2.5 exactly")
            << QSize(900, 360) << 1 << QSize(800, 500) << QRect(87, 0, 625, 500);
        QTest::newRow("half side-by-side just below 2.5")
            << QSize(899, 360) << 1 << QSize(800, 500) << QRect(0, 90, 800, 320);
        QTest::newRow("anaglyph follows the side-by-side rule")
            << QSize(1280, 360) << 3 << QSize(800, 500) << QRect(0, 25, 800, 450);
        QTest::newRow("portrait window")
            << QSize(1920, 1080) << 2 << QSize(400, 900) << QRect(0, 337, 400, 225);
        QTest::newRow("off: the whole window")
            << QSize(640, 360) << 0 << QSize(800, 500) << QRect(0, 0, 800, 500);
        QTest::newRow("unknown mode: the whole window")
            << QSize(640, 360) << 7 << QSize(800, 500) << QRect(0, 0, 800, 500);
        QTest::newRow("no frame yet: nothing") << QSize(0, 0) << 1 << QSize(800, 500) << QRect();
        QTest::newRow("1x1 frame")
            << QSize(1, 1) << 1 << QSize(800, 500) << QRect(150, 0, 500, 500);
        QTest::newRow("16384x16 frame keeps one row at least")
            << QSize(16384, 16) << 1 << QSize(800, 500) << QRect(0, 249, 800, 2);
        QTest::newRow("16x16384 frame keeps one column at least")
            << QSize(16, 16384) << 2 << QSize(800, 500) << QRect(399, 0, 1, 500);
        QTest::newRow("window of no size") << QSize(640, 360) << 1 << QSize(0, 0) << QRect();
    }
    void eyeRect()
    {
        QFETCH(QSize, frame);
        QFETCH(int, mode);
        QFETCH(QSize, window);
        QFETCH(QRect, eye);
        const QRect got = eyeRectFor(mode, frame, window);
        QVERIFY2(got == eye || (got.isEmpty() && eye.isEmpty()),
                 qPrintable(QString("%1,%2 %3x%4")
                                .arg(got.x())
                                .arg(got.y())
                                .arg(got.width())
                                .arg(got.height())));
    }

    void windowTitle_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("title");
        const QString tail = QString::fromUtf8(" — Tandemvue\tFPS: 60");
        const QString file = QStringLiteral("Two Tracks Test.mkv");
        const QString longName =
            QStringLiteral("The very long name of a holiday video that ") +
            QStringLiteral("somebody recorded on the beach in summer 2026.mkv");
        const QString longTitle = QStringLiteral("The very long name of a holiday video that ") +
                                  QStringLiteral("somebody recorded on the beach in") +
                                  QChar(0x2026) + tail;
        QTest::newRow("a file") << file << file + tail;
        QTest::newRow("nothing") << QString() << QStringLiteral("Tandemvue\tFPS: 60");
        QTest::newRow("line breaks and tabs") << QStringLiteral("A\nB\tC") << "A B C" + tail;
        // Cut after the last whole word that fits in 80 characters.
        QTest::newRow("long name") << longName << longTitle;
        QTest::newRow("one long word")
            << QString(100, 'x') << QString(80, 'x') + QChar(0x2026) + tail;
    }
    void windowTitle()
    {
        QFETCH(QString, name);
        QFETCH(QString, title);
        QCOMPARE(videoWindowTitle(name, "60"), title);
    }
    // Where a 300x50 message goes in an 800x500 window, 40 below the top, 8 clear of subtitles.
    void overlayPlace_data()
    {
        QTest::addColumn<QList<QRect>>("subtitles");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<int>("top");
        const QSize usual(800, 500);
        QTest::newRow("nothing on screen") << QList<QRect>{} << usual << 40;
        QTest::newRow("a line at the bottom") << QList<QRect>{{200, 420, 400, 40}} << usual << 40;
        QTest::newRow("a sign at the top") << QList<QRect>{{250, 20, 300, 45}} << usual << 73;
        QTest::newRow("a sign in a corner, beside the message")
            << QList<QRect>{{10, 20, 120, 45}} << usual << 40;
        QTest::newRow("two signs stacked at the top")
            << QList<QRect>{{250, 20, 300, 45}, {300, 70, 200, 40}} << usual << 118;
        QTest::newRow("a sign and a line at the bottom")
            << QList<QRect>{{250, 20, 300, 45}, {200, 420, 400, 40}} << usual << 73;
        QTest::newRow("a sign lower down, room above it")
            << QList<QRect>{{250, 110, 300, 45}} << usual << 40;
        QTest::newRow("a sign just below the edge: above it would leave the window")
            << QList<QRect>{{250, 60, 300, 45}} << usual << 113;
        // Nowhere free: the usual place rather than off the window.
        QTest::newRow("a short window full of subtitles")
            << QList<QRect>{{0, 0, 800, 120}} << QSize(800, 130) << 40;
    }
    void overlayPlace()
    {
        QFETCH(QList<QRect>, subtitles);
        QFETCH(QSize, window);
        QFETCH(int, top);
        const QPoint place = overlayMessagePlace(window, QSize(300, 50), subtitles, 40, 8);
        QCOMPARE(place, QPoint(250, top));
    }

    void subtitleAreas_data()
    {
        QTest::addColumn<QList<QRect>>("pieces");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::newRow("none") << QList<QRect>{} << QList<QRect>{};
        QTest::newRow("the glyphs of one line")
            << QList<QRect>{{100, 400, 20, 30}, {124, 402, 20, 28}, {148, 400, 30, 30}}
            << QList<QRect>{{100, 400, 78, 30}};
        QTest::newRow("a sign and a line stay apart")
            << QList<QRect>{{300, 20, 200, 40}, {100, 400, 20, 30}, {124, 402, 20, 28}}
            << QList<QRect>{{300, 20, 200, 40}, {100, 400, 44, 30}};
        QTest::newRow("a join that reaches a third piece")
            << QList<QRect>{{0, 0, 10, 10}, {40, 0, 10, 10}, {14, 0, 24, 10}}
            << QList<QRect>{{0, 0, 50, 10}};
        QTest::newRow("empty pieces are left out")
            << QList<QRect>{{5, 5, 0, 10}, {100, 100, 10, 10}} << QList<QRect>{{100, 100, 10, 10}};
    }
    void subtitleAreas()
    {
        QFETCH(QList<QRect>, pieces);
        QFETCH(QList<QRect>, areas);
        QCOMPARE(joinedSubtitleAreas(pieces, 6), areas);
    }
};

QTEST_GUILESS_MAIN(TestVideoRules)
#include "test_video_rules.moc"
