/*
 * Runs player actions through PlayerCommands against a real video window and checks the returned
 * answer, the model's state, the engine's own properties and the announced sentence. One window,
 * its playback model and one command object are built at the start and shared by the tests, so
 * speed, delays and the loaded clip carry over from one to the next. Announcements gather in a
 * list that is emptied before each test or row. Qt Test runs the slots in the order they are
 * declared; the playing tests open the clip if it is not loaded, and the tests for an empty player
 * come after them.
 */
#include "action_table.h"
#include "command_source.h"
#include "generated_clip.h"
#include "gl_test_format.h"
#include "mpv_video_window.h"
#include "playback_model.h"
#include "player_commands.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "wait_limits.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// The data tables keep these enums by meta-type, which addColumn and QFETCH look up.
Q_DECLARE_METATYPE(PlayerAction)
Q_DECLARE_METATYPE(CommandSource)

// Every source performs an action the same way: the same seek target, the same volume step, the
// same sentence in the overlay, and the same refusal when it cannot be done. A 20 s clip without
// sound plays in a real engine, paused at 5 s and volume 50 before each row.
class TstPlayerCommands : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;
    // Members are destroyed in reverse order, so the commands go before the window, and the
    // temporary folder with the clip goes last.
    std::unique_ptr<MpvVideoWindow> m_video;
    // Borrowed from the window and never deleted here; valid from initTestCase until
    // cleanupTestCase resets the window.
    PlaybackModel *m_model = nullptr;
    std::unique_ptr<PlayerCommands> m_commands;
    // Sentences announced since the last init, oldest first.
    QStringList m_said;

    // Returns a bool so that the caller can wrap it in QVERIFY; a QVERIFY in here would leave just
    // this helper and let the test run on.
    bool openClip()
    {
        m_model->loadMedia(m_clip);
        // Loading is asynchronous. The duration is awaited too, because the seeks to the end and
        // the refusals past it depend on it.
        if (!QTest::qWaitFor([this] { return m_model->mediaLoaded() && m_model->duration() > 0; },
                             kEventWaitMs))
            return false;
        m_model->pause();
        return QTest::qWaitFor([this] { return m_model->isPaused(); }, kEventWaitMs);
    }

    // Seeks on the model directly, past the commands, so a row's own action is the first one the
    // commands see.
    bool placeAtFive()
    {
        // The spy must exist before the seek. Its wait counts just signals that arrive while
        // waiting, so a seek already reported is accepted by position instead, within 0.05 s of 5.
        QSignalSpy seeked(m_model, &PlaybackModel::seeked);
        m_model->seekTo(5.0);
        return seeked.wait(kEventWaitMs) || qAbs(m_model->position() - 5.0) < 0.05;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath("clip.mkv");
        QString error;
        // Ten frames a second for 20 s makes one frame 0.1 s long, which the frame step test
        // relies on. The filter yields a video stream alone, so the audio track rows find nothing
        // to select.
        QVERIFY2(makeClip(m_clip, "testsrc=s=160x90:r=10:d=20[v]", &error), qPrintable(error));
        m_video = std::make_unique<StandaloneVideoWindow>();
        QVERIFY(showAndWaitForGl(*m_video));
        m_model = m_video->playback();
        m_commands = std::make_unique<PlayerCommands>(m_model);
        // Sender and receiver live in one thread, so the list is filled during the emission and a
        // test may read it right after perform returns.
        connect(m_commands.get(), &PlayerCommands::announced, this,
                [this](const QString &text) { m_said << text; });
    }

    void cleanupTestCase()
    {
        // The commands were built on the window's model, so they go before the window.
        m_commands.reset();
        m_video.reset();
    }

    // Qt Test calls this before each data row as well. Without it the volume would add up: one row
    // leaves 60, and the next step up would give 70 instead of the expected 60. The position is
    // not reset here; tests that need it call placeAtFive.
    void init()
    {
        m_said.clear();
        m_model->setMuted(false);
        m_model->setVolume(50);
    }

    void sources_data()
    {
        QTest::addColumn<CommandSource>("source");
        QTest::addColumn<PlayerAction>("action");
        QTest::addColumn<double>("argument");
        // The answer perform must return. The columns after it hold the state expected afterwards,
        // and an empty overlay means nothing is announced.
        QTest::addColumn<bool>("done");
        QTest::addColumn<double>("position");
        QTest::addColumn<int>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("overlay");
        using A = PlayerAction;
        using S = CommandSource;
        // Values must be streamed in the order and types of the columns above. The typed
        // parameters see to the latter: a plain 0 becomes a double, and the text becomes a
        // QString.
        auto row = [](const char *name, S source, A action, double argument, bool done,
                      double position, int volume, bool muted, const char *overlay) {
            QTest::newRow(name) << source << action << argument << done << position << volume
                                << muted << QString::fromUtf8(overlay);
        };
        // The same step, whoever asks: the key and the desktop's media key.
        row("key: forward", S::Key, A::SeekForward, 0, true, 15, 50, false, "00:15 / 00:20");
        // The step is 10 s, so 5 becomes 15.
        row("desktop: forward", S::Desktop, A::SeekForward, 0, true, 15, 50, false,
            "00:15 / 00:20");
        // A step past the start lands on it.
        row("key: back", S::Key, A::SeekBack, 0, true, 0, 50, false, "00:00 / 00:20");
        // The same place from the phone, the desktop and the seek bar, which shows it itself.
        row("phone: seek", S::Phone, A::SeekTo, 12, true, 12, 50, false, "00:12 / 00:20");
        row("desktop: seek", S::Desktop, A::SeekTo, 12, true, 12, 50, false, "00:12 / 00:20");
        row("slider: seek", S::Slider, A::SeekTo, 12, true, 12, 50, false, "");
        // A target before the start is pulled up to 0 and counts as done, while one past the end,
        // 25 in a 20 s clip, is refused and leaves the position at 5.
        row("phone: before the start", S::Phone, A::SeekTo, -3, true, 0, 50, false,
            "00:00 / 00:20");
        // Past the end: nothing moves, one sentence.
        row("phone: past the end", S::Phone, A::SeekTo, 25, false, 5, 50, false,
            "Past the end: the video ends at 00:20");
        row("desktop: past the end", S::Desktop, A::SeekTo, 25, false, 5, 50, false,
            "Past the end: the video ends at 00:20");
        // The fine and long steps and the two ends.
        row("key: 1 s forward", S::Key, A::SeekForwardFine, 0, true, 6, 50, false, "00:06 / 00:20");
        row("key: 1 s back", S::Key, A::SeekBackFine, 0, true, 4, 50, false, "00:04 / 00:20");
        // A step is cut to the clip where a named place is refused: 5 + 60 = 65 lands on 20 and
        // still counts as done.
        row("key: 1 min forward lands on the end", S::Key, A::SeekForwardLong, 0, true, 20, 50,
            false, "00:20 / 00:20");
        row("key: 1 min back lands on the start", S::Key, A::SeekBackLong, 0, true, 0, 50, false,
            "00:00 / 00:20");
        row("key: home", S::Key, A::SeekToStart, 0, true, 0, 50, false, "00:00 / 00:20");
        row("key: end", S::Key, A::SeekToEnd, 0, true, 20, 50, false, "00:20 / 00:20");
        // The volume step and its sentence.
        row("key: volume up", S::Key, A::VolumeUp, 0, true, 5, 60, false, "Volume: 60");
        row("phone: volume up", S::Phone, A::VolumeUp, 0, true, 5, 60, false, "Volume: 60");
        row("phone: volume down", S::Phone, A::VolumeDown, 0, true, 5, 40, false, "Volume: 40");
        row("desktop: volume", S::Desktop, A::SetVolume, 60, true, 5, 60, false, "Volume: 60");
        // 130 is cut to 100, and the sentence names the volume that was set, not the one asked
        // for.
        row("wheel: volume", S::Wheel, A::SetVolume, 130, true, 5, 100, false, "Volume: 100");
        row("slider: volume", S::Slider, A::SetVolume, 60, true, 5, 60, false, "");
        row("key: mute", S::Key, A::ToggleMute, 0, true, 5, 50, true, "Volume: muted");
        // A track that is gone (the clip has no sound): said, nothing selected.
        row("menu: gone track", S::Menu, A::SelectAudioTrack, 3, false, 5, 50, false,
            "Audio track 3 is no longer there");
        // Cycling with no audio track counts as done and says so, unlike selecting a given track
        // that does not exist.
        row("key: no audio", S::Key, A::CycleAudioTrack, 0, true, 5, 50, false,
            "Audio: none in this file");
        // The folder has no other video.
        row("key: no next", S::Key, A::NextFile, 0, false, 5, 50, false,
            "No next video in the folder");
        row("desktop: no previous", S::Desktop, A::PreviousFile, 0, false, 5, 50, false,
            "No previous video in the folder");
    }

    void sources()
    {
        QFETCH(CommandSource, source);
        QFETCH(PlayerAction, action);
        QFETCH(double, argument);
        QFETCH(bool, done);
        QFETCH(double, position);
        QFETCH(int, volume);
        QFETCH(bool, muted);
        QFETCH(QString, overlay);
        if (!m_model->mediaLoaded())
            QVERIFY(openClip());
        QVERIFY(placeAtFive());
        // Created after the clip is placed at 5 s, so that it counts just the row's own seek.
        QSignalSpy seeking(m_commands.get(), &PlayerCommands::seekStarted);

        QCOMPARE(m_commands->perform(action, source, argument), done);
        // The seek is asked for at once; the model reports its target until the engine lands.
        QVERIFY2(qAbs(m_model->position() - position) < 0.05,
                 qPrintable(QString::number(m_model->position())));
        QCOMPARE(m_model->volume(), volume);
        QCOMPARE(m_model->isMuted(), muted);
        // With nothing said this compares an empty string, which matches the slider rows.
        QCOMPARE(m_said.isEmpty() ? QString() : m_said.last(), overlay);
        QVERIFY(m_said.size() <= 1);
        // A position other than 5 stands for "this row moved". Refused seeks and volume rows stay
        // at 5 and expect no signal, so a new row that seeks to exactly 5 would break this test.
        QCOMPARE(seeking.count(), done && position != 5 ? 1 : 0);
    }

    // Speed, delays and frame steps reach the engine, in steps, within sound bounds whatever is
    // asked; a frame step pauses.
    void speedDelaysAndFrames()
    {
        if (!m_model->mediaLoaded())
            QVERIFY(openClip());
        using A = PlayerAction;
        // Asks the engine itself rather than the model. A change may arrive there later, hence the
        // retrying comparisons below.
        auto engineNumber = [this](const char *name) {
            return m_model->engineProperty(name).toDouble();
        };
        QVERIFY(m_commands->perform(A::SpeedUp, CommandSource::Key));
        QVERIFY(m_commands->perform(A::SpeedUp, CommandSource::Key));
        QCOMPARE(m_said.last(), QString::fromUtf8("Speed: 1.20×"));
        QTRY_COMPARE(engineNumber("speed"), 1.2);
        QVERIFY(m_commands->perform(A::SpeedReset, CommandSource::Key));
        QCOMPARE(m_said.last(), QString::fromUtf8("Speed: 1.00×"));
        // Far more presses than the way down needs, so the speed must stop at 0.25 and not run to
        // zero or below.
        for (int i = 0; i < 40; ++i)
            m_commands->perform(A::SpeedDown, CommandSource::Key);
        QCOMPARE(m_said.last(), QString::fromUtf8("Speed: 0.25×"));
        QTRY_COMPARE(engineNumber("speed"), 0.25);
        m_commands->perform(A::SpeedReset, CommandSource::Key);

        m_commands->perform(A::SubtitleDelayMore, CommandSource::Key);
        QCOMPARE(m_said.last(), QString("Subtitle delay: +100 ms"));
        // From +100 ms, twelve steps of 100 ms give -1100 ms, which the sentence writes as -1.1 s.
        // The engine holds the same delay in seconds.
        for (int i = 0; i < 12; ++i)
            m_commands->perform(A::SubtitleDelayLess, CommandSource::Key);
        QCOMPARE(m_said.last(), QString("Subtitle delay: -1.1 s"));
        QTRY_COMPARE(engineNumber("sub-delay"), -1.1);
        m_commands->perform(A::SubtitleDelayReset, CommandSource::Key);
        QCOMPARE(m_said.last(), QString("Subtitle delay: 0 ms"));
        m_commands->perform(A::AudioDelayLess, CommandSource::Key);
        QCOMPARE(m_said.last(), QString("Audio delay: -100 ms"));
        QTRY_COMPARE(engineNumber("audio-delay"), -0.1);
        m_commands->perform(A::AudioDelayReset, CommandSource::Key);
        QTRY_COMPARE(engineNumber("audio-delay"), 0.0);

        // What a stored or sent value may say: the nearest sound one, never a stuck engine.
        QCOMPARE(m_model->setSpeed(0.0), 0.25);
        // The setters return the value they settled on. Finite numbers go to the nearest bound,
        // such as 1e9 to 4.0 or a year of delay to 600 s; NaN and infinity go to the neutral
        // value, 1.0 for speed and 0 for a delay.
        QCOMPARE(m_model->setSpeed(qQNaN()), 1.0);
        QCOMPARE(m_model->setSpeed(1e9), 4.0);
        QCOMPARE(m_model->setSubtitleDelay(365.0 * 24 * 3600), 600.0);
        QCOMPARE(m_model->setAudioDelay(-qInf()), 0.0);
        // The engine is shared, so these values would otherwise reach the later tests.
        m_model->setSpeed(1.0);
        m_model->setSubtitleDelay(0.0);

        QVERIFY(placeAtFive());
        // The step starts from a playing clip, so the pause seen afterwards comes from the step
        // itself.
        m_model->resume();
        QTRY_VERIFY(m_model->isPlaying());
        QVERIFY(m_commands->perform(A::FrameForward, CommandSource::Key));
        QCOMPARE(m_said.last(), QString("One frame forward"));
        QTRY_VERIFY(m_model->isPaused());
        QTRY_VERIFY(engineNumber("time-pos") > 5.0);
        const double after = engineNumber("time-pos");
        QVERIFY(m_commands->perform(A::FrameBack, CommandSource::Key));
        // One frame is 0.1 s, so half a frame is enough to tell a real step back from rounding.
        QTRY_VERIFY(engineNumber("time-pos") < after - 0.05);
        QVERIFY(m_model->isPaused());
    }

    // Play at the end of the last video starts it again from the beginning, from any source.
    void playAtTheEndStartsAgain()
    {
        if (!m_model->mediaLoaded())
            QVERIFY(openClip());
        for (CommandSource source : {CommandSource::Button, CommandSource::Desktop}) {
            QSignalSpy ended(m_model, &PlaybackModel::endReached);
            m_model->seekTo(m_model->duration());
            m_model->resume();
            // The end may be reached before the wait begins, so the state counts as well as the
            // signal.
            QVERIFY(ended.wait(kEventWaitMs) || m_model->atEnd());
            QTRY_VERIFY(m_model->atEnd());
            QVERIFY(m_commands->perform(PlayerAction::Play, source));
            QCOMPARE(m_said.last(), QString("From the beginning"));
            QTRY_VERIFY(!m_model->atEnd());
            QTRY_VERIFY(m_model->isPlaying());
            // The clip stood at 20 s, so a position under 5 shows that it started over and did not
            // merely resume.
            QVERIFY2(m_model->position() < 5.0, qPrintable(QString::number(m_model->position())));
        }
        m_model->pause();
        QTRY_VERIFY(m_model->isPaused());
    }

    void pauseFromEverySource()
    {
        if (!m_model->mediaLoaded())
            QVERIFY(openClip());
        for (CommandSource source : {CommandSource::Key, CommandSource::Picture,
                                     CommandSource::Button, CommandSource::Desktop}) {
            const bool paused = m_model->isPaused();
            QVERIFY(m_commands->perform(PlayerAction::TogglePause, source));
            // The flip must be seen before the next pass reads the state, or that pass would start
            // from a stale value.
            QTRY_COMPARE_WITH_TIMEOUT(m_model->isPaused(), !paused, kEventWaitMs);
        }
        // Four toggles bring back the starting state, which is paused after openClip, so this also
        // asks for a pause where one already holds.
        QVERIFY(m_commands->perform(PlayerAction::Pause, CommandSource::Phone));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->isPaused(), kEventWaitMs);
        QVERIFY(m_said.isEmpty());
    }

    void nothingOpen_data()
    {
        QTest::addColumn<CommandSource>("source");
        QTest::addColumn<PlayerAction>("action");
        QTest::addColumn<double>("argument");
        using A = PlayerAction;
        using S = CommandSource;
        // These rows stream into the columns without a helper, so the argument must be written as
        // a double, 0.0 and not 0.
        QTest::newRow("key: play-pause") << S::Key << A::TogglePause << 0.0;
        QTest::newRow("phone: play") << S::Phone << A::Play << 0.0;
        QTest::newRow("desktop: pause") << S::Desktop << A::Pause << 0.0;
        QTest::newRow("key: seek") << S::Key << A::SeekForward << 0.0;
        QTest::newRow("phone: seek") << S::Phone << A::SeekTo << 30.0;
        QTest::newRow("slider: seek") << S::Slider << A::SeekTo << 3.0;
        QTest::newRow("key: subtitles") << S::Key << A::CycleSubtitleTrack << 0.0;
        QTest::newRow("menu: track") << S::Menu << A::SelectSubtitleTrack << 1.0;
        QTest::newRow("key: end") << S::Key << A::SeekToEnd << 0.0;
        QTest::newRow("key: frame") << S::Key << A::FrameForward << 0.0;
        QTest::newRow("key: speed") << S::Key << A::SpeedUp << 0.0;
        QTest::newRow("key: audio delay") << S::Key << A::AudioDelayMore << 0.0;
        QTest::newRow("key: screenshot") << S::Key << A::Screenshot << 0.0;
        QTest::newRow("menu: subtitle file") << S::Menu << A::LoadSubtitleFile << 0.0;
    }

    // Last: it stops what plays. The same sentence for every source, the slider's included.
    void nothingOpen()
    {
        QFETCH(CommandSource, source);
        QFETCH(PlayerAction, action);
        QFETCH(double, argument);
        // The first row stops the clip and later rows find nothing loaded. Whatever the stop
        // announced is dropped, because the whole list is compared below.
        if (m_model->mediaLoaded()) {
            QVERIFY(m_commands->perform(PlayerAction::Stop, CommandSource::Key));
            QTRY_VERIFY_WITH_TIMEOUT(!m_model->mediaLoaded(), kEventWaitMs);
            m_said.clear();
        }
        QVERIFY(!m_commands->perform(action, source, argument));
        QCOMPARE(m_said, QStringList{"No video is open"});
    }

    void windowActionsWithoutHooksAreRefused()
    {
        PlayerCommands alone(nullptr);
        QSignalSpy said(&alone, &PlayerCommands::announced);
        QVERIFY(!alone.perform(PlayerAction::ToggleFullScreen, CommandSource::Key));
        QVERIFY(!alone.perform(PlayerAction::ShowDisplayCheck, CommandSource::Menu));
        QVERIFY(!alone.perform(PlayerAction::SwapEyes, CommandSource::Key));
        // Without a model, playback is refused aloud.
        QVERIFY(!alone.perform(PlayerAction::VolumeUp, CommandSource::Phone));
        // Four refusals but one sentence: the three window actions without a hook fail silently,
        // and just the volume step speaks.
        QCOMPARE(said.count(), 1);
        int shown = 0;
        PlayerCommands::Hooks hooks;
        // Other hooks stay unset. The lambda holds a reference to the local counter, so it must
        // not be called after this function returns.
        hooks.showAbout = [&] {
            ++shown;
        };
        alone.setHooks(hooks);
        QVERIFY(alone.perform(PlayerAction::ShowAbout, CommandSource::Key));
        QCOMPARE(shown, 1);
    }
};

int main(int argc, char **argv)
{
    // Done ahead of the application object, as Qt expects of default surface settings. The test
    // object is created after the application and so is destroyed before it.
    useCoreProfileDefaults();
    QGuiApplication app(argc, argv);
    TstPlayerCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_player_commands.moc"
