#include "deep_link.h"
#include "handoff_message.h"
#include "launch_argument.h"
#include "width_match.h"

#include <QTemporaryDir>
#include <QtTest>

class TestLaunchRules : public QObject {
    Q_OBJECT

private slots:
    void deepLink_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QString>("url");
        QTest::newRow("host and path get https") << "corvalis://example.com/v/1"
                                                 << "https://example.com/v/1";
        QTest::newRow("any letter case") << "CorVaLis:example.com/a"
                                         << "https://example.com/a";
        QTest::newRow("surrounding blanks") << "  corvalis:example.com  "
                                            << "https://example.com";
        QTest::newRow("prefix alone") << "corvalis:"
                                      << "";
        QTest::newRow("only slashes") << "corvalis:////"
                                      << "";
        QTest::newRow("only blanks after slashes") << "corvalis://   "
                                                   << "";
        QTest::newRow("encoded full address")
            << "corvalis://https%3A%2F%2Fexample.com%2Fwatch%3Fv%3D1"
            << "https://example.com/watch?v=1";
        QTest::newRow("other scheme kept") << "corvalis://http%3A%2F%2Fexample.com%2Fa.mp4"
                                           << "http://example.com/a.mp4";
        QTest::newRow("scheme marker only in query") << "corvalis:example.com/p?next=http://x"
                                                     << "example.com/p?next=http://x";
        QTest::newRow("multi-byte escape")
            << "corvalis:example.com/%C3%A9t%C3%A9" << QString::fromUtf8("https://example.com/été");
        QTest::newRow("escapes decode to blanks") << "corvalis:%20%20"
                                                  << "";
        QTest::newRow("file path") << "/home/user/film.mkv"
                                   << "";
        QTest::newRow("ordinary url") << "https://example.com/v"
                                      << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("prefix not at start") << "x corvalis:example.com"
                                             << "";
    }
    void deepLink()
    {
        QFETCH(QString, argument);
        QFETCH(QString, url);
        QCOMPARE(deepLinkToUrl(argument), url);
    }

    void launchArgument()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("clip.mkv");
        QFile(file).open(QIODevice::WriteOnly);
        const QString link = "corvalis:example.com/v";

        LaunchChoice choice = chooseLaunchArgument({"tandemvue", "--nonsense", file, link});
        QCOMPARE(choice.startupMedia, QFileInfo(file).absoluteFilePath());
        QVERIFY(choice.handoffText.isEmpty());

        choice = chooseLaunchArgument({"tandemvue", "missing.mkv", dir.path(), link, file});
        QCOMPARE(choice.startupMedia, QString("https://example.com/v"));
        QCOMPARE(choice.handoffText, QString("https://example.com/v"));

        // The program path itself is never an argument, even though it is an existing file.
        choice = chooseLaunchArgument({file});
        QVERIFY(choice.startupMedia.isEmpty());
        choice = chooseLaunchArgument({"tandemvue", ""});
        QVERIFY(choice.startupMedia.isEmpty());
    }

    void handoffLines_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QByteArray>("rest");
        QTest::newRow("two lines in one write")
            << QByteArray("MEDIA\thttps://a/1\nMEDIA\t/tmp/b.mkv\n")
            << QStringList{"https://a/1", "/tmp/b.mkv"} << QByteArray();
        QTest::newRow("partial line waits")
            << QByteArray("MEDIA\thttps://a/1\nMEDIA\thalf") << QStringList{"https://a/1"}
            << QByteArray("MEDIA\thalf");
        QTest::newRow("only spaces after the tab")
            << QByteArray("MEDIA\t   \n") << QStringList{} << QByteArray();
        QTest::newRow("tab and blanks trimmed")
            << QByteArray("  MEDIA\t\t x\r\n") << QStringList{"x"} << QByteArray();
        QTest::newRow("other prefixes dropped")
            << QByteArray("HELLO\nmedia\tx\nMEDIA x\n") << QStringList{} << QByteArray();
        QTest::newRow("invalid utf-8 dropped")
            << QByteArray("MEDIA\t\xff\xfe\nMEDIA\tok\n") << QStringList{"ok"} << QByteArray();
        QTest::newRow("utf-8 text")
            << QByteArray("MEDIA\t/tmp/\xc3\xa9t\xc3\xa9.mkv\n")
            << QStringList{QString::fromUtf8("/tmp/été.mkv")} << QByteArray();
        QTest::newRow("no line feed") << QByteArray("garbage without end") << QStringList{}
                                      << QByteArray("garbage without end");
    }
    void handoffLines()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, texts);
        QFETCH(QByteArray, rest);
        QCOMPARE(takeHandoffTexts(bytes), texts);
        QCOMPARE(bytes, rest);
    }

    void handoffMessageRoundTrip()
    {
        const QString text = QString::fromUtf8("https://example.com/ü?x=1");
        QByteArray message = handoffMessage(text);
        QVERIFY(message.startsWith("MEDIA\t"));
        QVERIFY(message.endsWith('\n'));
        QCOMPARE(takeHandoffTexts(message), QStringList{text});
    }

    void widthMatch_data()
    {
        QTest::addColumn<int>("controlWidth");
        QTest::addColumn<QSize>("video");
        QTest::addColumn<QSize>("result");
        QTest::newRow("keeps the aspect") << 960 << QSize(640, 360) << QSize(960, 540);
        QTest::newRow("rounds half away from zero") << 3 << QSize(2, 1) << QSize(3, 2);
        QTest::newRow("at least one pixel") << 10 << QSize(1000, 1) << QSize(10, 1);
        QTest::newRow("already matching") << 640 << QSize(640, 360) << QSize();
        QTest::newRow("no control width") << 0 << QSize(640, 360) << QSize();
        QTest::newRow("no video height") << 640 << QSize(640, 0) << QSize();
    }
    void widthMatch()
    {
        QFETCH(int, controlWidth);
        QFETCH(QSize, video);
        QFETCH(QSize, result);
        QCOMPARE(matchedVideoSize(controlWidth, video), result);
    }
};

QTEST_GUILESS_MAIN(TestLaunchRules)
#include "test_launch_rules.moc"
