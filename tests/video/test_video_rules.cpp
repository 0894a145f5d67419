#include "frame_size.h"
#include "stream_format.h"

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
};

QTEST_GUILESS_MAIN(TestVideoRules)
#include "test_video_rules.moc"
