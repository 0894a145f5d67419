// The file's stereo description in the control window: the mode a file opens in (detected
// layout, the user's remembered choice, or the stored mode), what is remembered per file across
// a restart, a damaged memory store, the anaglyph's mix, and the keys of depth and convergence.

#include "control_widgets.h"
#include "file_stereo.h"
#include "file_stereo_memory.h"
#include "gl_test_format.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "playback_model.h"
#include "settings_home.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "test_file.h"
#include "wait_limits.h"

#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TstFileStereo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_topBottom; // a plain name, StereoMode top-bottom in the container
    QString m_halfSbs;   // "hsbs" in its name
    QString m_flat2d;    // detailed 2D picture, nothing in its name
    QString m_undecided; // one colour, nothing in its name
    std::unique_ptr<MpvVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;

    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.start("ffmpeg",
                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    }

    void createPair()
    {
        m_video = std::make_unique<StandaloneVideoWindow>();
        m_video->setPosition(40, 40);
        QVERIFY(showAndWaitForGl(*m_video));
        m_window = std::make_unique<MainWindow>(m_video.get());
        m_window->move(40, 240);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    }

    void closePair()
    {
        m_window.reset();
        m_video.reset();
    }

    // Opens a file as the user does and waits until its layout has been looked at.
    void open(const QString &path)
    {
        FileStereo *stereo = m_window->findChild<FileStereo *>();
        QVERIFY(stereo);
        QSignalSpy decided(stereo, &FileStereo::decided);
        m_window->openMedia(path);
        QVERIFY(decided.wait(kEventWaitMs));
    }

    QString shownMode() { return ControlWidgets::of(*m_window).cb3dMode->currentText(); }
    QString layoutShown() { return m_window->findChild<QLabel *>("layoutLabel")->text(); }

    void press(int key)
    {
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), kEventWaitMs));
        m_window->setFocus();
        QTest::keyClick(m_window.get(), key);
    }

    static QString memoryFile()
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
               "/file-memory.json";
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_topBottom = m_dir.filePath("film.mkv");
        m_halfSbs = m_dir.filePath("trip.hsbs.mkv");
        m_flat2d = m_dir.filePath("holiday.mkv");
        m_undecided = m_dir.filePath("grey.mkv");
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x360:r=25:d=2", "-metadata:s:v:0",
                        "stereo_mode=top_bottom", "-c:v", "ffv1", m_topBottom}));
        QVERIFY(ffmpeg(
            {"-f", "lavfi", "-i", "testsrc2=s=640x180:r=25:d=2", "-c:v", "ffv1", m_halfSbs}));
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "mandelbrot=s=640x360:r=25", "-t", "4", "-c:v", "ffv1",
                        m_flat2d}));
        QVERIFY(ffmpeg(
            {"-f", "lavfi", "-i", "color=c=gray:s=320x180:r=25:d=2", "-c:v", "ffv1", m_undecided}));
    }

    void init()
    {
        clearSettings();
        QFile::remove(memoryFile());
    }
    void cleanup() { closePair(); }

    void detectedLayoutChoosesTheMode()
    {
        createPair();
        QCOMPARE(layoutShown(), QString("?"));
        // The user watches flat (the stored mode is "off"): the file is known as 3D, and stays
        // flat.
        open(m_topBottom);
        QCOMPARE(shownMode(), QString("OFF"));
        QCOMPARE(layoutShown(), QString("TB"));
        QCOMPARE(m_video->stereoLayout().packing, StereoPacking::TopBottom);
        // A user of shutter glasses gets the shutter mode of the file's packing.
        storeSetting("player/3dMode", "sbs");
        open(m_topBottom);
        QCOMPARE(shownMode(), QString("TB"));
        QCOMPARE(m_video->stereoMode(), 2);
        QCOMPARE(layoutShown(), QString("TB"));
        // Detection is not the user's choice: the stored mode stays.
        QCOMPARE(storedSetting("player/3dMode").toString(), QString("sbs"));

        // A 2D file after a 3D one is shown flat.
        open(m_flat2d);
        QCOMPARE(shownMode(), QString("OFF"));
        QCOMPARE(m_video->stereoMode(), 0);
        QCOMPARE(layoutShown(), QString("2D"));

        // A file nothing decides keeps the stored mode.
        storeSetting("player/3dMode", "sbs");
        open(m_undecided);
        QCOMPARE(shownMode(), QString("SBS"));
        QCOMPARE(layoutShown(), QString("?"));
    }

    void anaglyphTakesTheFilesLayout()
    {
        storeSetting("player/3dMode", "rb");
        createPair();
        open(m_topBottom);
        // The anaglyph stays the user's output; the file gives it the top-bottom eyes.
        QCOMPARE(shownMode(), QString("RB"));
        QCOMPARE(m_video->stereoLayout().packing, StereoPacking::TopBottom);
        open(m_halfSbs);
        QCOMPARE(shownMode(), QString("RB"));
        QCOMPARE(m_video->stereoLayout().packing, StereoPacking::SideBySide);
        QCOMPARE(m_video->stereoLayout().squeeze, EyeSqueeze::Half);
        QCOMPARE(layoutShown(), QString("half SBS"));
    }

    void rememberedPerFileAcrossARestart()
    {
        // The user's output is shutter glasses.
        storeSetting("player/3dMode", "sbs");
        createPair();
        open(m_halfSbs);
        QCOMPARE(shownMode(), QString("SBS"));
        // The user's choices for this file: the anaglyph, nearer picture, farther subtitles,
        // swapped eyes.
        ControlWidgets::of(*m_window).cb3dMode->setCurrentText("RB");
        press(Qt::Key_BracketRight);
        press(Qt::Key_BracketRight);
        press(Qt::Key_Semicolon);
        press(Qt::Key_E);
        QCOMPARE(m_video->convergence(), 4);
        QCOMPARE(m_video->subtitleDepth(), -2);
        QVERIFY(m_video->swapEyes());
        // And OFF for the top-bottom file, though its container says 3D.
        open(m_topBottom);
        QCOMPARE(m_video->convergence(), 0);
        ControlWidgets::of(*m_window).cb3dMode->setCurrentText("OFF");
        closePair();

        createPair();
        storeSetting("player/3dMode", "tb");
        open(m_halfSbs);
        QCOMPARE(shownMode(), QString("RB"));
        QCOMPARE(m_video->convergence(), 4);
        QCOMPARE(m_video->subtitleDepth(), -2);
        QVERIFY(m_video->swapEyes());
        open(m_topBottom);
        QCOMPARE(shownMode(), QString("OFF"));
        QCOMPARE(m_video->convergence(), 0);
        // A file with no memory gets the plain settings again.
        open(m_undecided);
        QCOMPARE(m_video->subtitleDepth(), 0);
    }

    // The outputs beyond the four are remembered and stored by their own codes.
    void newOutputsRememberedAcrossARestart()
    {
        createPair();
        open(m_halfSbs);
        ControlWidgets::of(*m_window).cb3dMode->setCurrentText("GM");
        QCOMPARE(m_video->stereoMode(), kGreenMagentaMode);
        open(m_topBottom);
        ControlWidgets::of(*m_window).cb3dMode->setCurrentText("TV SH");
        QCOMPARE(m_video->stereoMode(), kTvSideBySideHalfMode);
        QCOMPARE(storedSetting("player/3dMode").toString(), QString("tv-sbs-half"));
        closePair();

        storeSetting("player/3dMode", "off");
        createPair();
        open(m_halfSbs);
        QCOMPARE(shownMode(), QString("GM"));
        QCOMPARE(m_video->stereoMode(), kGreenMagentaMode);
        open(m_topBottom);
        QCOMPARE(shownMode(), QString("TV SH"));
    }

    // Two video tracks, one per eye: detected like any layout, and the engine shows them side
    // by side; the next file plays its own track again.
    void twoStreamFilePlaysAsAPair()
    {
        const QString pair = m_dir.filePath("walk.mkv");
        QVERIFY(
            ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x180:r=25:d=2", "-f", "lavfi", "-i",
                    "color=c=green:s=160x180:r=25:d=2", "-map", "0", "-map", "1", "-metadata:s:v:0",
                    "title=Left", "-metadata:s:v:1", "title=Right", "-c:v", "ffv1", pair}));
        storeSetting("player/3dMode", "sbs");
        createPair();
        open(pair);
        QCOMPARE(shownMode(), QString("SBS"));
        QCOMPARE(m_video->stereoLayout().packing, StereoPacking::SideBySide);
        QCOMPARE(m_video->stereoLayout().squeeze, EyeSqueeze::Full);
        QTRY_COMPARE(m_video->playback()->pictureParams().displaySize, QSize(320, 180));
        open(m_flat2d);
        QTRY_COMPARE(m_video->playback()->pictureParams().displaySize, QSize(640, 360));
    }

    // What a newer version may have stored: OFF, with a line in the log, and the left eye on
    // the even lines.
    void unknownStoredChoicesFallBack()
    {
        storeSetting("player/3dMode", "lenticular-8");
        storeSetting("player/interleaveParity", "7");
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("3D mode.*lenticular-8.*not one this version"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("interleaveParity.*7.*left eye"));
        createPair();
        QCOMPARE(shownMode(), QString("OFF"));
        QCOMPARE(m_video->stereoMode(), 0);
        QVERIFY(m_video->leftOnEvenLines());
        closePair();
        storeSetting("player/interleaveParity", "1");
        createPair();
        QVERIFY(!m_video->leftOnEvenLines());
    }

    void damagedStoreIsKeptAsideAndRewritten()
    {
        QFile::remove(memoryFile() + ".damaged");
        const QByteArray damaged = "{\"files\": [ {\"id\": 5, \"mode\": \"sbs\"}, garbage \xff\xfe";
        writeTestFile(memoryFile(), damaged);
        storeSetting("player/3dMode", "tb");
        createPair();
        open(m_topBottom);
        QCOMPARE(shownMode(), QString("TB"));
        ControlWidgets::of(*m_window).cb3dMode->setCurrentText("SBS");
        // Written a moment later; the damaged store was kept aside before that.
        QFile aside(memoryFile() + ".damaged");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), damaged);
        m_window->findChild<FileStereo *>()->memory().flush();
        QFile file(memoryFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonDocument rewritten = QJsonDocument::fromJson(file.readAll());
        QVERIFY(rewritten.isObject());
        QCOMPARE(rewritten["files"].toArray().size(), 1);
        QCOMPARE(rewritten["files"][0]["mode"].toString(), QString("sbs"));
    }

    void memoryIsBoundedOldestFirst()
    {
        const QString path = m_dir.filePath("bounded.json");
        const int capacity = FileStereoMemory::kCapacity;
        {
            FileStereoMemory memory(path);
            for (int i = 0; i < capacity; ++i)
                memory.remember(QString("file:%1").arg(i), {"sbs", false, 0, i % 41});
            // The first file is chosen for again, so it outlives the ones after it.
            memory.remember("file:0", {"tb", true, 4, 0});
            for (int i = capacity; i < capacity + 20; ++i)
                memory.remember(QString("file:%1").arg(i), {"rb", false, 0, 0});
            QCOMPARE(memory.size(), capacity);
        }
        FileStereoMemory reread(path);
        QCOMPARE(reread.size(), capacity);
        QVERIFY(reread.recall("file:0"));
        QCOMPARE(reread.recall("file:0")->mode, QString("tb"));
        QVERIFY(reread.recall("file:0")->swapEyes);
        // The oldest went: 1..20.
        QVERIFY(!reread.recall("file:1"));
        QVERIFY(!reread.recall("file:20"));
        QVERIFY(reread.recall("file:21"));
        QCOMPARE(reread.recall("file:30")->convergence, 30);
        QVERIFY(reread.recall(QString("file:%1").arg(capacity + 19)));
    }

    void depthKeysOnlyInThreeDModes()
    {
        storeSetting("player/3dMode", "sbs");
        createPair();
        open(m_flat2d);
        press(Qt::Key_BracketRight);
        press(Qt::Key_Apostrophe);
        QCOMPARE(m_video->convergence(), 0);
        QCOMPARE(m_video->subtitleDepth(), 0);
        open(m_topBottom);
        for (int i = 0; i < 30; ++i)
            press(Qt::Key_Apostrophe);
        // Held at the limit.
        QCOMPARE(m_video->subtitleDepth(), 40);
    }

    void anaglyphMixIsStored()
    {
        createPair();
        QComboBox *mix = m_window->findChild<QComboBox *>("cbAnaglyph");
        QVERIFY(mix);
        QCOMPARE(mix->currentText(), QString("Simple"));
        mix->setCurrentText("Dubois");
        QCOMPARE(storedSetting("player/anaglyph").toString(), QString("dubois"));
        QCOMPARE(m_video->anaglyphStyle(), AnaglyphStyle::Dubois);
        closePair();
        createPair();
        QCOMPARE(m_window->findChild<QComboBox *>("cbAnaglyph")->currentText(), QString("Dubois"));
        QCOMPARE(m_video->anaglyphStyle(), AnaglyphStyle::Dubois);
        closePair();
        storeSetting("player/anaglyph", "sepia");
        createPair();
        QCOMPARE(m_video->anaglyphStyle(), AnaglyphStyle::Simple);
    }
};

TV_UI_TEST_MAIN(TstFileStereo, useCoreProfileDefaults())
#include "tst_file_stereo.moc"
