#include "mpv_engine.h"
#include "mpv_video_window.h"
#include "opengl_defaults.h"
#include "resume_store.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "wait_limits.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

// The playback model against real libmpv: the tracks of a clip with two audio and two subtitle
// tracks, subtitle files (loaded, unreadable, beside the video), the notice without an audio
// output, resuming across a restart of the model, and never holding up a file's first frame.
class TestPlaybackModel : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_tracks;
    QString m_long;

    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess run;
        run.start("ffmpeg", QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        return run.waitForFinished(60000) && run.exitCode() == 0;
    }
    static void write(const QString &path, const QByteArray &data)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    }
    static int countOf(const PlaybackModel &model, const QString &type, bool external = false)
    {
        int n = 0;
        for (const MediaTrack &track : model.tracks())
            n += track.type == type && track.external == external;
        return n;
    }
    static bool open(MpvVideoWindow &window, const QString &file)
    {
        QSignalSpy loaded(window.playback(), &PlaybackModel::mediaLoadedChanged);
        window.playback()->loadMedia(file);
        return QTest::qWaitFor([&] { return window.playback()->mediaLoaded(); }, kEventWaitMs);
    }

private slots:
    void initTestCase();
    void tracksAndTheirChoice();
    void subtitleFiles();
    void noAudioOutputIsSaidOnce();
    void resumeAcrossARestart();
    void stateReadsNeverHoldUpTheFirstFrame();
    void theFirstPassNeverWaitsForTheEngine();
};

void TestPlaybackModel::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QString video = m_dir.filePath("two-audio.mkv");
    QVERIFY(ffmpeg({"-f",
                    "lavfi",
                    "-i",
                    "testsrc=s=160x90:r=25:d=4",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=f=440:d=4",
                    "-f",
                    "lavfi",
                    "-i",
                    "sine=f=880:d=4",
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-map",
                    "2",
                    "-c:v",
                    "libx264",
                    "-preset",
                    "ultrafast",
                    "-c:a",
                    "aac",
                    "-metadata:s:a:0",
                    "language=eng",
                    "-metadata:s:a:0",
                    "title=Main",
                    "-metadata:s:a:1",
                    "language=fra",
                    video}));
    write(m_dir.filePath("en.srt"), "1\n00:00:00,000 --> 00:00:04,000\nHello\n");
    write(m_dir.filePath("fr.srt"), "1\n00:00:00,000 --> 00:00:04,000\nBonjour\n");
    m_tracks = m_dir.filePath("tracks.mkv");
    QVERIFY(ffmpeg({"-i",
                    video,
                    "-i",
                    m_dir.filePath("en.srt"),
                    "-i",
                    m_dir.filePath("fr.srt"),
                    "-map",
                    "0",
                    "-map",
                    "1",
                    "-map",
                    "2",
                    "-c",
                    "copy",
                    "-metadata:s:s:0",
                    "language=eng",
                    "-metadata:s:s:1",
                    "language=fra",
                    "-metadata:s:s:1",
                    "title=French",
                    m_tracks}));
    m_long = m_dir.filePath("long.mkv");
    QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc=s=160x90:r=25:d=20", "-c:v", "libx264", "-preset",
                    "ultrafast", m_long}));
}

void TestPlaybackModel::tracksAndTheirChoice()
{
    StandaloneVideoWindow window;
    QVERIFY(showAndWaitForGl(window, QSize(160, 90)));
    PlaybackModel &model = *window.playback();
    // An audio output that always opens: without one the engine drops the audio track.
    model.engine()->command({"set", "ao", "null"});
    QVERIFY(open(window, m_tracks));
    QTRY_COMPARE_WITH_TIMEOUT(countOf(model, "audio"), 2, kEventWaitMs);
    QCOMPARE(countOf(model, "sub"), 2);
    QStringList labels;
    for (const MediaTrack &track : model.tracks())
        if (track.type != "video")
            labels << track.type + " " + trackLabel(track);
    QCOMPARE(labels, QStringList({"audio 1: eng, Main", "audio 2: fra", "sub 1: eng",
                                  "sub 2: fra, French"}));

    QCOMPARE(model.selectTrack("audio", 2), QString("Audio: 2: fra"));
    QTRY_COMPARE(selectedTrackId(model.tracks(), "audio"), 2);
    QCOMPARE(model.selectTrack("sub", 2), QString("Subtitles: 2: fra, French"));
    QTRY_COMPARE(selectedTrackId(model.tracks(), "sub"), 2);
    // From the last subtitle track the key goes to none, then to the first.
    QCOMPARE(model.cycleTrack("sub"), QString("Subtitles: off"));
    QTRY_COMPARE(selectedTrackId(model.tracks(), "sub"), 0);
    QCOMPARE(model.cycleTrack("sub"), QString("Subtitles: 1: eng"));
    QTRY_COMPARE(selectedTrackId(model.tracks(), "sub"), 1);
    QCOMPARE(model.cycleTrack("audio"), QString("Audio: 1: eng, Main"));
    QTRY_COMPARE(selectedTrackId(model.tracks(), "audio"), 1);
    QVERIFY(model.mediaLoaded());
}

void TestPlaybackModel::subtitleFiles()
{
    StandaloneVideoWindow window;
    QVERIFY(showAndWaitForGl(window, QSize(160, 90)));
    PlaybackModel &model = *window.playback();
    // A subtitle file with the video's name beside it comes with the video.
    const QString folder = m_dir.filePath("beside");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(QFile::copy(m_long, folder + "/film.mkv"));
    QVERIFY(QFile::copy(m_dir.filePath("en.srt"), folder + "/film.srt"));
    QVERIFY(open(window, folder + "/film.mkv"));
    QTRY_COMPARE_WITH_TIMEOUT(countOf(model, "sub", true), 1, kEventWaitMs);

    QSignalSpy notices(&model, &PlaybackModel::notice);
    QSignalSpy loaded(&model, &PlaybackModel::subtitleLoaded);
    QVERIFY(model.loadSubtitle(m_dir.filePath("fr.srt")));
    QTRY_COMPARE(loaded.count(), 1);
    QCOMPARE(loaded.at(0).at(0).toString(), QString("fr.srt"));
    QTRY_COMPARE(countOf(model, "sub", true), 2);
    QTRY_VERIFY(std::any_of(model.tracks().cbegin(), model.tracks().cend(),
                            [](const MediaTrack &t) { return t.external && t.selected; }));
    const QString broken = m_dir.filePath("broken.srt");
    // Sized by the literal itself (a count of 30 read past its end: found under ASan).
    static const char binary[] = "\x00\x01\x02\xff\xfe binary, not subtitles";
    write(broken, QByteArray(binary, sizeof binary - 1));
    const QString missing = m_dir.filePath("missing.srt");
    for (const QString &bad : {broken, missing}) {
        notices.clear();
        QVERIFY(model.loadSubtitle(bad));
        QTRY_COMPARE(notices.count(), 1);
        QCOMPARE(notices.at(0).at(0).toString(),
                 QString("Cannot read the subtitle file %1").arg(QFileInfo(bad).fileName()));
    }
    QCOMPARE(loaded.count(), 1);
    // Playback goes on.
    QVERIFY(model.mediaLoaded());
    QTRY_VERIFY(model.isPlaying());
}

void TestPlaybackModel::noAudioOutputIsSaidOnce()
{
    StandaloneVideoWindow window;
    QVERIFY(showAndWaitForGl(window, QSize(160, 90)));
    PlaybackModel &model = *window.playback();
    // An audio output that cannot open, wherever the test runs.
    model.engine()->command({"set", "ao", "no-such-output"});
    QSignalSpy notices(&model, &PlaybackModel::notice);
    QVERIFY(open(window, m_tracks));
    QTRY_COMPARE_WITH_TIMEOUT(notices.count(), 1, kEventWaitMs);
    QCOMPARE(notices.at(0).at(0).toString(),
             QString("No sound device could be opened: the picture plays on"));
    QTRY_VERIFY(model.isPlaying());
    QTest::qWait(500);
    QCOMPARE(notices.count(), 1);
    // A file without sound needs none.
    notices.clear();
    QVERIFY(open(window, m_long));
    QTest::qWait(700);
    QCOMPARE(notices.count(), 0);
}

void TestPlaybackModel::resumeAcrossARestart()
{
    const QString store = m_dir.filePath("config/resume.json");
    {
        StandaloneVideoWindow first;
        first.playback()->setResumeStore(std::make_unique<ResumeStore>(store));
        QVERIFY(showAndWaitForGl(first, QSize(160, 90)));
        QVERIFY(open(first, m_long));
        // The length comes in an event of its own after the file is loaded; a place is only
        // kept with it (on a slow machine the player could go before it came).
        QTRY_VERIFY(first.playback()->duration() > 0);
        first.playback()->pause();
        first.playback()->seekTo(12.5);
        QTRY_VERIFY(qAbs(first.playback()->position() - 12.5) < 0.2);
    } // the player goes: its place is kept
    QVERIFY(ResumeStore(store).placeOf(m_long).has_value());

    StandaloneVideoWindow second;
    second.playback()->setResumeStore(std::make_unique<ResumeStore>(store));
    QVERIFY(showAndWaitForGl(second, QSize(160, 90)));
    QSignalSpy resumed(second.playback(), &PlaybackModel::resumedAt);
    QVERIFY(open(second, m_long));
    QTRY_COMPARE(resumed.count(), 1);
    QVERIFY(qAbs(resumed.at(0).at(0).toDouble() - 12.5) < 0.2);
    QTRY_VERIFY(qAbs(second.playback()->position() - 12.5) < 1.0);

    // Watched to the end: forgotten, the next open starts at the beginning.
    QSignalSpy ended(second.playback(), &PlaybackModel::endReached);
    second.playback()->seekTo(19.5);
    QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, kEventWaitMs);
    QVERIFY(!ResumeStore(store).placeOf(m_long).has_value());
    second.playback()->stop();
    QVERIFY(!ResumeStore(store).placeOf(m_long).has_value());
}

// The GUI thread renders, and the engine waits for that render before it plays a file's first
// frame: a state read that waited for the engine meanwhile held both until the engine gave the
// frame up (0.2 s, and counted it dropped). The control window reads the state on every engine
// event, the place and length on a timer. What is checked is that none of those reads waits for
// the engine; a dropped frame alone proves nothing on a loaded machine.
void TestPlaybackModel::stateReadsNeverHoldUpTheFirstFrame()
{
    StandaloneVideoWindow window;
    QVERIFY(showAndWaitForGl(window, QSize(160, 90)));
    PlaybackModel &model = *window.playback();
    const qint64 rendersBefore = window.engineRenders();
    const int readsBefore = model.synchronousEngineReads();
    model.loadMedia(m_long);
    QElapsedTimer clock;
    clock.start();
    while (!(model.mediaLoaded() && window.engineRenders() > rendersBefore + 2) &&
           clock.elapsed() < kEventWaitMs) {
        (void)model.isPlaying();
        (void)model.isPaused();
        (void)model.hasVideo();
        // The progress display reads these twice a second.
        (void)model.position();
        (void)model.duration();
        (void)model.engineVolume();
        QCoreApplication::processEvents();
    }
    QVERIFY(model.mediaLoaded());
    QVERIFY(model.hasVideo());
    QVERIFY(model.isPlaying());
    QCOMPARE(model.synchronousEngineReads(), readsBefore);
}

// As the start-up does: the file is opened the moment the window can render, and the GUI thread
// is busy for a while (building the control window) before the window's first pass, which then
// meets an engine already waiting for it.
void TestPlaybackModel::theFirstPassNeverWaitsForTheEngine()
{
    StandaloneVideoWindow window;
    const int readsBefore = window.playback()->synchronousEngineReads();
    connect(&window, &MpvVideoWindow::glReady, &window, [&] {
        window.playback()->loadMedia(m_long);
        QThread::msleep(100);
    });
    QVERIFY(showAndWaitForGl(window, QSize(160, 90)));
    QTRY_VERIFY_WITH_TIMEOUT(window.playback()->mediaLoaded() && window.engineRenders() > 2,
                             kEventWaitMs);
    QCOMPARE(window.playback()->synchronousEngineReads(), readsBefore);
}

int main(int argc, char **argv)
{
    prepareOpenGlDefaults();
    QGuiApplication app(argc, argv);
    TestPlaybackModel test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_playback_model.moc"
