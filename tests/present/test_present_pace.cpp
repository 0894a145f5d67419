#include "generated_clip.h"
#include "mpv_engine.h"
#include "mpv_video_window.h"
#include "opengl_defaults.h"
#include "overlay_message.h"
#include "present_scheduler.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_view.h"
#include "sync_output.h"
#include "vblank_monitor.h"
#include "wait_limits.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// When the real window presents, counted against what the engine decodes and against the blanks
// of Xvfb's Present extension (about 60 Hz). Xvfb does not pace swaps, so a window that presents
// without need shows up here as hundreds of presents a second.
class CentreProbeWindow : public MpvVideoWindow {
public:
    using MpvVideoWindow::MpvVideoWindow;

    // Colour at the window's centre after each present, as 0xRRGGBB.
    QList<int> centre;

protected:
    void paintGL() override
    {
        const qint64 before = presentedFrames();
        MpvVideoWindow::paintGL();
        if (presentedFrames() == before)
            return;
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        unsigned char px[4] = {};
        glReadPixels(int(width() * devicePixelRatio()) / 2, int(height() * devicePixelRatio()) / 2,
                     1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        centre.append(px[0] << 16 | px[1] << 8 | px[2]);
    }
};

namespace {

bool near(int colour, int expected)
{
    for (int shift : {16, 8, 0})
        if (qAbs(((colour >> shift) & 0xff) - ((expected >> shift) & 0xff)) > 8)
            return false;
    return true;
}

} // namespace

class TestPresentPace : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_sideBySide;
    QString m_fast;
    QString m_slow;
    std::unique_ptr<CentreProbeWindow> m_window;

    quint32 blanks() const { return m_window->syncOutput()->monitor()->blankCounter(); }
    BlankStamp latestBlank() const { return m_window->syncOutput()->monitor()->latestBlank(); }
    // The monitor counts from 0 again when it starts again (for a new file): signed, so that
    // a restart shows as less, never as four billion.
    qint64 blanksSince(quint32 start) const { return qint64(blanks()) - qint64(start); }

    // Loads a clip, waits until it shows, pauses unless asked to play, and waits until the
    // window presents as it will from now on: paused on change only, its last presents over;
    // otherwise presenting on.
    bool load(const QString &clip, int mode, bool play = false)
    {
        m_window->playback()->stop();
        m_window->set3DMode(mode);
        m_window->playback()->loadMedia(clip);
        // The stop took the last file away at once: loaded again means this clip.
        if (!QTest::qWaitFor(
                [&] {
                    return m_window->playback()->mediaLoaded() && m_window->playback()->isPlaying();
                },
                kEventWaitMs))
            return false;
        if (!play) {
            m_window->playback()->pause();
            if (!QTest::qWaitFor([&] { return m_window->playback()->isPaused(); }, kEventWaitMs))
                return false;
            // Paused, the frame-sequential modes (1 and 2) present at every blank still.
            if (mode != 1 && mode != 2)
                return presentsSettle(*m_window);
        }
        const qint64 presents = m_window->presentedFrames();
        return QTest::qWaitFor([&] { return m_window->presentedFrames() >= presents + 3; },
                               kEventWaitMs);
    }

    // Presents while the event loop runs for ms milliseconds.
    qint64 presentsDuring(int ms)
    {
        const qint64 before = m_window->presentedFrames();
        QTest::qWait(ms);
        return m_window->presentedFrames() - before;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_sideBySide = m_dir.filePath("red-green-30fps.mkv");
        m_fast = m_dir.filePath("grey-120fps.mkv");
        m_slow = m_dir.filePath("red-green-blue-1fps.mkv");
        QString error;
        QVERIFY2(makeClip(m_sideBySide, sideBySideGraph("red", "0x00ff00", 3.0), &error),
                 qPrintable(error));
        // Long enough to be playing still when a slow run has seen enough blanks.
        QVERIFY2(makeClip(m_fast, "color=c=gray:s=160x90:r=120:d=6[v]", &error), qPrintable(error));
        // Four frames at one a second: red, green, blue, blue.
        QVERIFY2(makeClip(m_slow,
                          "color=c=black:s=160x90:r=1:d=4,format=rgb24,"
                          "geq=r='if(lt(T,1),255,0)':g='if(between(T,1,1.5),255,0)':"
                          "b='if(gte(T,2),255,0)'[v]",
                          &error),
                 qPrintable(error));
        m_window = std::make_unique<WithOwnModel<CentreProbeWindow>>();
        QVERIFY(showAndWaitForGl(*m_window));
        QVERIFY(m_window->playback()->engineReady());
    }

    void nothingLoadedIsQuiet()
    {
        QTRY_VERIFY(m_window->presentedFrames() > 0);
        QVERIFY(presentsSettle(*m_window));
        const qint64 presents = presentsDuring(2000);
        QVERIFY2(presents <= 3, qPrintable(QString::number(presents)));
    }

    void pausedInModeZeroIsQuietAndShowsEveryChange()
    {
        QVERIFY(load(m_sideBySide, 0));
        const qint64 presents = presentsDuring(2000);
        QVERIFY2(presents <= 3, qPrintable(QString::number(presents)));

        // A mode change is a change: the anaglyph of red beside green is yellow.
        const qsizetype before = m_window->centre.size();
        m_window->set3DMode(3);
        QTRY_VERIFY(m_window->centre.size() > before);
        QVERIFY2(near(m_window->centre.last(), 0xffff00),
                 qPrintable(QString::number(m_window->centre.last(), 16)));
        QVERIFY2(presentsDuring(1000) <= 2, "mode 3 paused presents on change only");
    }

    // Every output but the shutter ones draws on change only: paused, nothing.
    void pausedInTheOtherOutputsIsQuiet_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("rows") << kRowsMode;
        QTest::newRow("checkerboard") << kCheckerboardMode;
        QTest::newRow("tv-sbs-half") << kTvSideBySideHalfMode;
        QTest::newRow("tv-tb-full") << kTvTopBottomFullMode;
        QTest::newRow("gm") << kGreenMagentaMode;
    }
    void pausedInTheOtherOutputsIsQuiet()
    {
        QFETCH(int, mode);
        QVERIFY(load(m_sideBySide, mode));
        const qint64 presents = presentsDuring(1000);
        QVERIFY2(presents <= 2, qPrintable(QString::number(presents)));
    }

    void pausedInModeOnePresentsOncePerBlank()
    {
        // Paused, the window still presents at every blank (on change it would present a few
        // times at most), and never more often than the blanks come. How many of the blanks a
        // loaded machine keeps up with is no fault of the window: that each blank gets its own
        // present is the scheduler's test.
        QVERIFY(load(m_sideBySide, 1));
        QTRY_VERIFY(latestBlank().valid);
        const quint32 run = latestBlank().run;
        const quint32 blanks0 = blanks();
        const qint64 before = m_window->presentedFrames();
        QTRY_VERIFY(m_window->presentedFrames() - before >= 60 && blanksSince(blanks0) >= 120);
        const qint64 presents = m_window->presentedFrames() - before;
        const qint64 blanksSeen = blanksSince(blanks0);
        QVERIFY2(latestBlank().run == run, "the blank monitor started again while counting");
        QVERIFY2(presents <= blanksSeen * 11 / 10 + 2,
                 qPrintable(QString("%1 presents for %2 blanks").arg(presents).arg(blanksSeen)));
    }

    void playingInModeZeroPresentsOncePerDecodedFrame()
    {
        m_window->playback()->stop();
        m_window->set3DMode(0);
        QVERIFY(presentsSettle(*m_window));
        const qint64 before = m_window->presentedFrames();
        const qint64 rendersBefore = m_window->engineRenders();
        QSignalSpy state(m_window->playback(), &PlaybackModel::playbackStateChanged);
        // Every frame rendered, late if need be: how many frames a starved machine keeps up
        // with is not what is counted here.
        m_window->playback()->engine()->command({"set", "framedrop", "no"});
        m_window->playback()->loadMedia(m_sideBySide);
        QVERIFY(QTest::qWaitFor([&] { return m_window->playback()->isPlaying(); }, kEventWaitMs));
        // The clip stays loaded at its end, paused on its last frame.
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !m_window->playback()->isPlaying() &&
                       m_window->playback()->position() >= 2.9;
            },
            kEventWaitMs));
        // Counted against the frames the engine rendered, not the clip's 90: a slow build (the
        // sanitizers) makes the engine drop late frames, and a dropped frame is not presented.
        // The last frame's present may land a little after the end.
        const auto presents = [&] {
            return m_window->presentedFrames() - before;
        };
        const auto frames = [&] {
            return m_window->engineRenders() - rendersBefore;
        };
        QTRY_VERIFY2(
            qAbs(presents() - frames()) <= frames() / 10 + 1,
            qPrintable(QString("%1 presents for %2 frames").arg(presents()).arg(frames())));
        QVERIFY2(frames() >= 30, qPrintable(QString("only %1 frames rendered").arg(frames())));
        QVERIFY2(frames() <= 90 + 3, qPrintable(QString("%1 renders for 90 frames").arg(frames())));
        m_window->playback()->engine()->command({"set", "framedrop", "vo"});
    }

    void aClipFasterThanTheRefreshIsPacedByIt()
    {
        QVERIFY(load(m_fast, 0, true));
        QTRY_VERIFY(latestBlank().valid);
        const quint32 run = latestBlank().run;
        const quint32 blanks0 = blanks();
        const qint64 before = m_window->presentedFrames();
        QTRY_VERIFY(m_window->presentedFrames() - before >= 10 && blanksSince(blanks0) >= 70);
        const qint64 presents = m_window->presentedFrames() - before;
        const qint64 blanksSeen = blanksSince(blanks0);
        QVERIFY2(latestBlank().run == run, "the blank monitor started again while counting");
        QVERIFY2(presents <= blanksSeen * 11 / 10 + 3,
                 qPrintable(QString("%1 presents for %2 blanks").arg(presents).arg(blanksSeen)));
    }

    void aOneFrameASecondClipShowsEachFrame()
    {
        m_window->playback()->stop();
        m_window->set3DMode(0);
        QVERIFY(presentsSettle(*m_window));
        qsizetype first = m_window->centre.size();
        const qint64 before = m_window->presentedFrames();
        m_window->playback()->loadMedia(m_slow);
        const int order[3] = {0xff0000, 0x00ff00, 0x0000ff};
        int stage = 0;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         for (; first < m_window->centre.size(); ++first)
                             if (stage < 3 && near(m_window->centre[first], order[stage]))
                                 ++stage;
                         return stage == 3;
                     },
                     kEventWaitMs),
                 qPrintable(QString("only %1 of red, green and blue shown, in order").arg(stage)));
        QTest::qWait(300);
        const qint64 presents = m_window->presentedFrames() - before;
        QVERIFY2(presents <= 15, qPrintable(QString::number(presents)));
    }

    void aHiddenWindowWaitsAndComesBack()
    {
        QVERIFY(load(m_sideBySide, 1));
        m_window->hide();
        QTRY_VERIFY(!m_window->isExposed());
        QVERIFY(presentsSettle(*m_window));
        const qint64 asked = m_window->presentScheduler()->requests();
        const qint64 presents = presentsDuring(1000);
        const qint64 askedWhileHidden = m_window->presentScheduler()->requests() - asked;
        QVERIFY2(presents <= 2, qPrintable(QString::number(presents)));
        QVERIFY2(askedWhileHidden <= 8, qPrintable(QString::number(askedWhileHidden)));
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
        const qint64 back = m_window->presentedFrames();
        QTRY_VERIFY(m_window->presentedFrames() > back + 10);
    }

    void overlayAppearsAndLeavesWhilePaused()
    {
        QVERIFY(load(m_sideBySide, 0));
        const qint64 before = m_window->presentedFrames();
        QElapsedTimer clock;
        clock.start();
        m_window->showMessage("3D Mode: SBS");
        QLabel *label = m_window->overlay()->label();
        QVERIFY(label && label->isVisible());
        QCOMPARE(label->text(), QString("3D Mode: SBS"));
        QTRY_VERIFY(m_window->presentedFrames() > before);
        const qint64 shown = m_window->presentedFrames();
        QTRY_VERIFY(!label->isVisible());
        QVERIFY2(clock.elapsed() >= 1400, qPrintable(QString::number(clock.elapsed())));
        QTRY_VERIFY(m_window->presentedFrames() > shown);
        QVERIFY2(m_window->presentedFrames() - before <= 6,
                 qPrintable(QString::number(m_window->presentedFrames() - before)));
    }

    void cleanupTestCase() { m_window.reset(); }
};

int main(int argc, char **argv)
{
    prepareOpenGlDefaults();
    QApplication app(argc, argv);
    TestPresentPace test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_present_pace.moc"
