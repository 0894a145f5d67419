#include "cast_origin_rule.h"
#include "cast_protocol.h"
#include "tv_websocket_server.h"

#include <QJsonObject>
#include <QProcess>
#include <QTimer>
#include <QWebSocket>
#include <QtTest>

#include <memory>

namespace {

QString peerScript()
{
    return QFINDTESTDATA("door_peer.py");
}

// Runs the door peer to its end and returns its result lines.
QStringList runPeer(const QStringList &arguments, int timeoutMs = 60000)
{
    QProcess peer;
    peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    peer.start(qEnvironmentVariable("TV_PYTHON", "python3"), QStringList{peerScript()} + arguments);
    if (!QTest::qWaitFor([&] { return peer.state() == QProcess::NotRunning; }, timeoutMs)) {
        peer.kill();
        peer.waitForFinished();
        return {"peer did not finish"};
    }
    return QString::fromUtf8(peer.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

int g_refusalLines = 0;
QtMessageHandler g_previousHandler = nullptr;

void countRefusals(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.contains(QLatin1String("refused a WebSocket connection")))
        ++g_refusalLines;
    g_previousHandler(type, context, text);
}

} // namespace

// The cast server's doors against real clients (Python websockets and raw sockets): which web
// pages it serves, how many clients, and what it does with clients that hold on to it.
class TestCastDoors : public QObject {
    Q_OBJECT

    std::unique_ptr<TvWebSocketServer> server;
    QString port;

private slots:
    void init()
    {
        server = std::make_unique<TvWebSocketServer>(0);
        server->setAllowedOrigins({"https://tandemvue.example", "http://remote.example:8080"});
        QVERIFY(server->start());
        port = QString::number(server->listeningPort());
    }
    void cleanup() { server.reset(); }

    void originRule_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << "" << true;
        QTest::newRow("null") << "null" << true;
        QTest::newRow("app scheme") << "quillora://phone" << true;
        QTest::newRow("file page") << "file://" << true;
        QTest::newRow("other page") << "https://evil.example" << false;
        QTest::newRow("plain http page") << "http://192.168.1.20" << false;
        QTest::newRow("listed") << "https://tandemvue.example" << true;
        QTest::newRow("listed, other case and default port")
            << "HTTPS://TandemVue.Example:443" << true;
        QTest::newRow("listed host, other scheme") << "http://tandemvue.example" << false;
        QTest::newRow("listed host, other port") << "https://tandemvue.example:8443" << false;
        QTest::newRow("listed with port") << "http://remote.example:8080" << true;
        QTest::newRow("listed name inside another") << "https://tandemvue.example.evil" << false;
        QTest::newRow("user part") << "https://tandemvue.example@evil.example" << false;
        QTest::newRow("broken web origin") << "https://" << false;
    }
    void originRule()
    {
        QFETCH(QString, origin);
        QFETCH(bool, accepted);
        QCOMPARE(castOriginAccepted(
                     origin, {"https://tandemvue.example", "http://remote.example:8080", "junk"}),
                 accepted);
    }

    void webPagesAreTurnedAway()
    {
        g_refusalLines = 0;
        g_previousHandler = qInstallMessageHandler(countRefusals);
        const QStringList results =
            runPeer({"origins", port, "https://evil.example", "https://evil.example", "-", "null",
                     "quillora://app", "https://tandemvue.example", "http://remote.example:8080"});
        qInstallMessageHandler(g_previousHandler);
        QCOMPARE(results, QStringList({"refused 403", "refused 403", "served", "served", "served",
                                       "served", "served"}));
        // Two tries of one page, one line in the log.
        QCOMPARE(g_refusalLines, 1);
    }

    void atMost32Clients()
    {
        const QStringList results = runPeer({"crowd", port, "40"});
        QCOMPARE(results, QStringList({"served 32", "closed_1013 8", "other 0"}));
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 0, 10000);
        // The door opens again once they have left.
        QCOMPARE(runPeer({"origins", port, "-"}), QStringList{"served"});
    }

    void unfinishedHandshakeIsDropped()
    {
        const QStringList results = runPeer({"silent", port});
        QCOMPARE(results.size(), 1);
        QVERIFY2(results.first().startsWith("dropped "), qPrintable(results.first()));
        const double seconds = results.first().section(' ', 1).toDouble();
        // Dropped by our five seconds, not Qt's default ten.
        QVERIFY2(seconds > 4.0 && seconds < 9.0, qPrintable(results.first()));
    }

    void clientThatStopsReadingIsClosed()
    {
        QWebSocket reader;
        int readerMessages = 0;
        connect(&reader, &QWebSocket::textMessageReceived, this, [&] { ++readerMessages; });
        reader.open(QUrl("ws://127.0.0.1:" + port));
        QTRY_COMPARE(readerMessages, 1);

        QProcess slow;
        slow.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        slow.start(qEnvironmentVariable("TV_PYTHON", "python3"), {peerScript(), "nonreader", port});
        // The server lives in this process: wait with the event loop running.
        QTRY_VERIFY_WITH_TIMEOUT(slow.canReadLine(), 10000);
        QCOMPARE(slow.readLine().trimmed(), QByteArray("connected"));
        QTRY_COMPARE(server->clientCount(), 2);

        // Large reports, so that a client that does not read falls behind in seconds.
        QJsonObject report{{"action", "progress"}, {"title", QString(128 * 1024, 'x')}};
        QTimer ticker;
        connect(&ticker, &QTimer::timeout, this, [&] { server->broadcast(report); });
        ticker.start(100);
        QTRY_COMPARE_WITH_TIMEOUT(server->clientCount(), 1, 30000);
        slow.write("read\n");
        QTRY_COMPARE_WITH_TIMEOUT(slow.state(), QProcess::NotRunning, 30000);
        QCOMPARE(slow.readAllStandardOutput().trimmed(), QByteArray("close 1008"));

        // The reader kept its reports all along, and keeps them.
        const int before = readerMessages;
        QTRY_VERIFY_WITH_TIMEOUT(readerMessages >= before + 5, 10000);
        QCOMPARE(reader.state(), QAbstractSocket::ConnectedState);
        ticker.stop();
    }
};

QTEST_GUILESS_MAIN(TestCastDoors)
#include "test_cast_doors.moc"
