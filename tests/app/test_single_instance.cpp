#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Real processes: a primary player under this test's X server, and second starts of the same
// program or a raw socket peer talking to it.
class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir m_runtime;
    QString m_player;
    std::unique_ptr<QProcess> m_primary;
    QByteArray m_primaryLog;

    QString serverPath() const
    {
        return QDir(m_runtime.path()).filePath("Veltrane_Tandemvue_Windows_Instance_v1");
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", m_runtime.path());
        env.insert("XDG_CONFIG_HOME", QDir(m_runtime.path()).filePath("config"));
        env.insert("XDG_DATA_HOME", QDir(m_runtime.path()).filePath("data"));
        env.insert("QT_LOGGING_RULES", "tandemvue.app.debug=true");
        return env;
    }

    bool startPrimary(const QStringList &args = {})
    {
        m_primaryLog.clear();
        m_primary = std::make_unique<QProcess>();
        m_primary->setProcessEnvironment(environment());
        m_primary->setProcessChannelMode(QProcess::SeparateChannels);
        connect(m_primary.get(), &QProcess::readyReadStandardError, this,
                [this] { m_primaryLog += m_primary->readAllStandardError(); });
        m_primary->start(m_player, args);
        if (!m_primary->waitForStarted(10000))
            return false;
        // Listening means a second start now finds it.
        return QTest::qWaitFor(
            [this] {
                QLocalSocket probe;
                probe.connectToServer(serverPath());
                return probe.waitForConnected(100);
            },
            15000);
    }

    // What the primary's control window last opened, as it stored it.
    QString lastOpened() const
    {
        QSettings settings(QDir(m_runtime.path()).filePath("config/Veltrane Tech/Tandemvue.conf"),
                           QSettings::IniFormat);
        return settings.value("player/lastUrl").toString();
    }

    int handoffsLogged() const { return m_primaryLog.count("hand-off line received"); }

    // A second start of the program; returns its exit code, and how long it ran.
    int secondStart(const QStringList &args, qint64 *elapsed = nullptr)
    {
        QProcess second;
        second.setProcessEnvironment(environment());
        QElapsedTimer clock;
        clock.start();
        second.start(m_player, args);
        if (!second.waitForFinished(15000)) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        if (elapsed)
            *elapsed = clock.elapsed();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }

    void sendRaw(const QByteArray &bytes)
    {
        QLocalSocket peer;
        peer.connectToServer(serverPath());
        QVERIFY(peer.waitForConnected(2000));
        peer.write(bytes);
        QVERIFY(peer.waitForBytesWritten(2000));
        peer.disconnectFromServer();
    }

    void stopPrimary()
    {
        if (!m_primary)
            return;
        m_primary->terminate();
        if (!m_primary->waitForFinished(5000)) {
            m_primary->kill();
            m_primary->waitForFinished();
        }
        m_primary.reset();
    }

private slots:
    void initTestCase()
    {
        m_player = qEnvironmentVariable("TANDEMVUE_PLAYER");
        QVERIFY2(QFileInfo(m_player).isExecutable(), "TANDEMVUE_PLAYER names no program");
        QVERIFY(m_runtime.isValid());
        QVERIFY(startPrimary());
        // The socket is the user's alone.
        QCOMPARE(QFileInfo(serverPath()).permissions() &
                     (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
                 QFile::Permissions());
    }

    void secondStartWithDeepLinkForwardsIt()
    {
        const int before = handoffsLogged();
        qint64 elapsed = 0;
        QCOMPARE(secondStart({"corvalis://example.com/v/1"}, &elapsed), 0);
        QVERIFY2(elapsed < 5000, qPrintable(QString::number(elapsed)));
        QTRY_COMPARE(handoffsLogged(), before + 1);
        QTRY_COMPARE(lastOpened(), QString("https://example.com/v/1"));
    }

    void secondStartWithFileOrNothingForwardsNothing()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath("clip.mkv");
        QFile(file).open(QIODevice::WriteOnly);
        const int before = handoffsLogged();
        QCOMPARE(secondStart({file}), 0);
        QCOMPARE(secondStart({}), 0);
        QCOMPARE(secondStart({"not-a-file", "--flag"}), 0);
        QTest::qWait(300);
        QCOMPARE(handoffsLogged(), before);
        QVERIFY(lastOpened() != file);
        QCOMPARE(m_primary->state(), QProcess::Running);
    }

    void rawPeers_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");
        QTest::newRow("two lines in one write")
            << QByteArray("MEDIA\thttps://a/1\nMEDIA\thttps://b/2\n") << 2;
        QTest::newRow("only spaces") << QByteArray("MEDIA\t    \n") << 0;
        QTest::newRow("no prefix") << QByteArray("OPEN /etc/passwd\n") << 0;
        QTest::newRow("no line feed") << QByteArray("MEDIA\thttps://never/ends") << 0;
        QTest::newRow("invalid utf-8") << QByteArray("MEDIA\t\xc3\x28\xff\n") << 0;
        QTest::newRow("binary noise") << QByteArray(4096, '\0') << 0;
    }
    void rawPeers()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        const int before = handoffsLogged();
        sendRaw(bytes);
        const QString opened = lastOpened();
        if (lines > 0) {
            QTRY_COMPARE(handoffsLogged(), before + lines);
            // Opened in order: the second one is the last.
            QTRY_COMPARE(lastOpened(), QString("https://b/2"));
        }
        QTest::qWait(300);
        QCOMPARE(handoffsLogged(), before + lines);
        if (lines == 0)
            QCOMPARE(lastOpened(), opened);
        QCOMPARE(m_primary->state(), QProcess::Running);
    }

    void killedPrimaryDoesNotBlockTheNextStart()
    {
        m_primary->kill();
        QVERIFY(m_primary->waitForFinished(5000));
        // Its lock file and socket are still there; the next start takes over.
        QVERIFY(QFileInfo::exists(serverPath()));
        // Started with a file, the new primary opens it once its engine is ready.
        QTemporaryDir dir;
        const QString clip = dir.filePath("start.mkv");
        QFile(clip).open(QIODevice::WriteOnly);
        QVERIFY(startPrimary({clip}));
        QTRY_COMPARE_WITH_TIMEOUT(lastOpened(), clip, 10000);
        const int before = handoffsLogged();
        QCOMPARE(secondStart({"corvalis:example.com/again"}), 0);
        QTRY_COMPARE(handoffsLogged(), before + 1);
        QTRY_COMPARE(lastOpened(), QString("https://example.com/again"));
    }

    void primaryThatCannotListenExitsWithOne()
    {
        stopPrimary();
        // Something that is not a socket, and cannot be removed, holds the server's name.
        QFile::remove(serverPath());
        QVERIFY(QDir().mkpath(QDir(serverPath()).filePath("occupied")));
        QCOMPARE(secondStart({}), 1);
        QVERIFY(QDir(serverPath()).removeRecursively());
        QVERIFY(startPrimary());
    }

    void cleanupTestCase() { stopPrimary(); }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
