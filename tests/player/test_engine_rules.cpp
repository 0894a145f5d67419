#include "engine_views.h"
#include "generated_clip.h"
#include "mpv_engine.h"
#include "wait_limits.h"

#include <mpv/client.h>

#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <vector>

namespace {

// The engine's warnings, as the log shows them.
QStringList g_warnings;

void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &text)
{
    if (type == QtWarningMsg)
        g_warnings.append(text);
}

} // namespace

// The engine wrapper against real libmpv, without a picture: what it is started with, and how
// the answers to its queued calls come back.
class TestEngineRules : public QObject {
    Q_OBJECT

    std::unique_ptr<MpvEngine> m_engine;

    // Takes the engine's events in until `done` says so or the limit passes.
    template <typename Done> bool drainUntil(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done()) {
            if (clock.elapsed() > kEventWaitMs)
                return false;
            mpv_event *event = m_engine->nextEvent();
            if (!event || event->event_id == MPV_EVENT_NONE) {
                QTest::qWait(5);
                continue;
            }
            if (event->event_id == MPV_EVENT_COMMAND_REPLY ||
                event->event_id == MPV_EVENT_SET_PROPERTY_REPLY)
                m_engine->takeReply(*event);
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        m_engine = MpvEngine::create();
        QVERIFY(m_engine);
    }

    // Both views of a two-view stream need FFmpeg 7.1; the engine's own version text decides.
    void viewsFromTheEnginesFfmpeg_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("Debian 12") << "5.1.6-0+deb12u1" << false;
        QTest::newRow("Debian 13") << "7.1.1-1+b1" << true;
        QTest::newRow("release tag") << "n7.1.5" << true;
        QTest::newRow("7.0") << "7.0.2" << false;
        QTest::newRow("8.0") << "8.0" << true;
        QTest::newRow("6.9 is not 7.1") << "6.9" << false;
        QTest::newRow("git snapshot") << "N-118000-gabcdef" << false;
        QTest::newRow("empty (no engine)") << "" << false;
    }

    void viewsFromTheEnginesFfmpeg()
    {
        QFETCH(QString, version);
        QTEST(ffmpegDecodesViews(version), "decodes");
    }

    // This machine's engine answers for itself as the player asks it.
    void enginesOwnFfmpegVersion()
    {
        const QString version = m_engine->readString("ffmpeg-version");
        QVERIFY2(!version.isEmpty(), "the engine names no FFmpeg version");
        qInfo("engine's FFmpeg: %s (both views: %s)", qPrintable(version),
              ffmpegDecodesViews(version) ? "yes" : "no");
    }

    // A misspelt or retired option would otherwise be dropped without a word.
    void theEngineTakesEveryOptionItIsGiven()
    {
        QByteArray refused;
        for (const QByteArray &name : m_engine->refusedOptions())
            refused += name + ' ';
        QVERIFY2(refused.isEmpty(), refused.constData());
    }

    void aRefusalReachesEveryCallerAndIsLoggedOnce()
    {
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        std::vector<int> answers;
        const auto note = [&](int error) {
            answers.push_back(error);
        };
        // Refused by the engine's core (no such property), twice; then taken.
        QVERIFY(m_engine->command({"set", "no-such-property", "1"}, note));
        QVERIFY(m_engine->command({"set", "no-such-property", "2"}, note));
        QVERIFY(m_engine->command({"set", "sub-delay", "0.5"}, note));
        const bool answered = drainUntil([&] { return answers.size() == 3; });
        qInstallMessageHandler(previous);
        QVERIFY(answered);
        QVERIFY(answers[0] < 0);
        QVERIFY(answers[1] < 0);
        QCOMPARE(answers[2], 0);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY2(g_warnings.at(0).contains("set no-such-property"), qPrintable(g_warnings.at(0)));
        QCOMPARE(m_engine->readDouble("sub-delay").value_or(0.0), 0.5);
    }

    // A refused call names the command, never its argument: an address may carry a key.
    void aRefusalNamesNoArgument()
    {
        g_warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler(keepWarnings);
        std::vector<int> answers;
        QVERIFY(m_engine->command({"sub-add", "/nonexistent/secret-key.srt", "select"},
                                  [&](int error) { answers.push_back(error); }));
        const bool answered = drainUntil([&] { return !answers.empty(); });
        qInstallMessageHandler(previous);
        QVERIFY(answered);
        QVERIFY(answers[0] < 0);
        QCOMPARE(g_warnings.size(), 1);
        QVERIFY(g_warnings.at(0).contains("sub-add"));
        QVERIFY(!g_warnings.at(0).contains("secret-key"));
    }

    // The engine opens the file at the place the load names itself.
    void aLoadStartsAtItsPlace()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath("count.mkv");
        QString error;
        QVERIFY2(makeClip(clip, "testsrc=s=64x36:r=25:d=4[v]", &error), qPrintable(error));
        bool loaded = false;
        m_engine->command({"set", "vo", "null"});
        QVERIFY(m_engine->loadFile(clip.toUtf8(), {{"start", "1.500"}}));
        QElapsedTimer clock;
        clock.start();
        while (!loaded && clock.elapsed() < kEventWaitMs) {
            mpv_event *event = m_engine->nextEvent();
            if (!event || event->event_id == MPV_EVENT_NONE) {
                QTest::qWait(5);
                continue;
            }
            if (event->event_id == MPV_EVENT_COMMAND_REPLY ||
                event->event_id == MPV_EVENT_SET_PROPERTY_REPLY)
                m_engine->takeReply(*event);
            loaded = event->event_id == MPV_EVENT_FILE_LOADED;
        }
        QVERIFY(loaded);
        QTRY_VERIFY(qAbs(m_engine->readDouble("time-pos").value_or(0.0) - 1.5) < 0.05);
    }
};

QTEST_GUILESS_MAIN(TestEngineRules)
#include "test_engine_rules.moc"
