// The statistics overlay, the log of the presents at the end of playback and the display
// self-check on the real window, real libmpv and Xvfb's Present blanks (about 60 Hz).
#include "generated_clip.h"
#include "mpv_engine.h"
#include "mpv_video_window.h"
#include "opengl_defaults.h"
#include "present_statistics.h"
#include "present_tracker.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "sync_output.h"
#include "vblank_monitor.h"
#include "wait_limits.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

QStringList g_log;
QtMessageHandler g_previous = nullptr;

void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    g_log.append(message);
    if (g_previous)
        g_previous(type, context, message);
}

} // namespace

// Reads two pixels after every present: the window's centre and a point near its top-left
// corner, where the statistics box is drawn. As 0xRRGGBB.
class ProbeWindow : public MpvVideoWindow {
public:
    using MpvVideoWindow::MpvVideoWindow;

    QList<int> centre;
    QList<int> corner;

protected:
    void paintGL() override
    {
        const qint64 before = presentedFrames();
        MpvVideoWindow::paintGL();
        if (presentedFrames() == before)
            return;
        const qreal ratio = devicePixelRatio();
        const int w = int(width() * ratio), h = int(height() * ratio);
        centre.append(pixel(w / 2, h / 2));
        corner.append(pixel(int(16 * ratio), h - int(16 * ratio)));
    }

private:
    int pixel(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
        unsigned char px[4] = {};
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        return px[0] << 16 | px[1] << 8 | px[2];
    }
};

class TestPresentStatistics : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_clip;
    std::unique_ptr<ProbeWindow> m_window;

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clip = m_dir.filePath("red-green-30fps.mkv");
        QString error;
        QVERIFY2(makeClip(m_clip, sideBySideGraph("red", "0x00ff00", 4.0), &error),
                 qPrintable(error));
        g_previous = qInstallMessageHandler(captureLog);
        m_window = std::make_unique<WithOwnModel<ProbeWindow>>();
        QVERIFY(showAndWaitForGl(*m_window, QSize(320, 180)));
        QVERIFY(m_window->playback()->engineReady());
    }

    void cleanupTestCase()
    {
        m_window.reset();
        qInstallMessageHandler(g_previous);
    }

    // Side-by-side playback in mode 1: the figures come from the real blanks and presents, the
    // overlay shows over the picture and goes again, and the end of playback logs the counters.
    void statisticsFollowPlayback()
    {
        // Started before the load: it reads at least as long as the clip has played.
        QElapsedTimer sinceLoad;
        sinceLoad.start();
        m_window->set3DMode(1);
        // Every frame decoded and drawn, late if need be: a starved engine that drops frames
        // would not reach the count below.
        m_window->playback()->engine()->command({"set", "framedrop", "no"});
        m_window->playback()->loadMedia(m_clip);
        QVERIFY(QTest::qWaitFor([&] { return m_window->playback()->isPlaying(); }, kEventWaitMs));
        // The rate needs a second of blanks; the present source is named after a while.
        QTRY_VERIFY(m_window->presentFigures().refreshHz > 0);
        QTRY_VERIFY(m_window->presentFigures().counters.presents >= 60);
        QTRY_VERIFY(m_window->presentFigures().decodedFrames >= 25);
        QTRY_VERIFY2(m_window->presentFigures().presentSource.startsWith("estimate") ||
                         m_window->presentFigures().presentSource == "X11 Present complete events",
                     qPrintable(m_window->presentFigures().presentSource));
        const PresentFigures figures = m_window->presentFigures();
        // No more frames than the clip's 30 a second in the time it has had, nor than it holds.
        const qint64 mostFrames = qMin<qint64>(120, sinceLoad.elapsed() * 30 / 1000 + 10);
        QCOMPARE(figures.blankSource, QStringLiteral("X11 Present"));
        QVERIFY2(figures.refreshHz > 50 && figures.refreshHz < 70,
                 qPrintable(QString::number(figures.refreshHz)));
        // Every frame-sequential present is judged, by the platform's report or the estimate.
        QVERIFY(figures.counters.judged >= figures.counters.presents * 8 / 10);
        QVERIFY(figures.counters.late <= figures.counters.judged);
        QVERIFY2(figures.decodedFrames <= mostFrames,
                 qPrintable(QString("%1 frames decoded, %2 at most")
                                .arg(figures.decodedFrames)
                                .arg(mostFrames)));
        QVERIFY(figures.costMedianNs > 0 && figures.costP99Ns >= figures.costMedianNs);
        // The software renderer here puts its pictures without the Present extension: after a
        // while the estimate is said to be the source.
        QVERIFY2(figures.presentSource.startsWith(QStringLiteral("estimate")) ||
                     figures.presentSource == QStringLiteral("X11 Present complete events"),
                 qPrintable(figures.presentSource));

        const int cornerWithout = m_window->corner.last();
        g_log.clear();
        m_window->toggleStatistics();
        QVERIFY(m_window->statisticsVisible());
        // The user's words on the picture, where they come from in the log.
        const QString shown = m_window->statisticsLines().join('\n');
        QVERIFY2(shown.contains("Screen refresh rate: ") &&
                     shown.contains("Pictures shown late: ") && !shown.contains("X11") &&
                     !shown.contains("Present") && !shown.contains("estimate,"),
                 qPrintable(shown));
        // Whole in the small window: long lines go on below instead of past its edge.
        QTRY_VERIFY(!m_window->statisticsBox().isEmpty());
        QVERIFY2(m_window->statisticsBox().right() < m_window->width(),
                 qPrintable(QString("%1 wide in %2")
                                .arg(m_window->statisticsBox().width())
                                .arg(m_window->width())));
        const QStringList technical = g_log.filter(QStringLiteral("statistics shown:"));
        QCOMPARE(technical.size(), 1);
        QVERIFY2(technical[0].contains("blank source X11 Present") &&
                     technical[0].contains("present times "),
                 qPrintable(technical[0]));
        // The box's dark blue over a red, green or black corner.
        QVERIFY2((cornerWithout & 0xff) < 10, qPrintable(QString::number(cornerWithout, 16)));
        QTRY_VERIFY2((m_window->corner.last() & 0xff) >= 15,
                     qPrintable(QString::number(m_window->corner.last(), 16)));
        m_window->toggleStatistics();
        QVERIFY(!m_window->statisticsVisible());
        QTRY_VERIFY2((m_window->corner.last() & 0xff) < 10,
                     qPrintable(QString::number(m_window->corner.last(), 16)));

        g_log.clear();
        m_window->playback()->engine()->command({"set", "framedrop", "vo"});
        m_window->playback()->stop();
        QTRY_VERIFY(!m_window->playback()->mediaLoaded());
        const QStringList lines = g_log.filter(QStringLiteral("presents at the end of playback"));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines[0].contains(QStringLiteral("blank source X11 Present")) &&
                     lines[0].contains(QStringLiteral(", late ")) &&
                     lines[0].contains(QStringLiteral("eye corrections")),
                 qPrintable(lines[0]));
    }

    // With nothing loaded the check starts the blanks itself, shows grey for ten seconds at the
    // refresh rate, gives one verdict and leaves the window quiet again.
    void displayCheckRunsOnTheRealWindow()
    {
        m_window->set3DMode(0);
        QTRY_VERIFY(!m_window->syncOutput()->monitorRunning());
        QVERIFY(presentsSettle(*m_window));
        QSignalSpy finished(m_window.get(), &MpvVideoWindow::displayCheckFinished);
        const qint64 before = m_window->presentedFrames();
        const qsizetype firstSample = m_window->centre.size();
        m_window->startDisplayCheck();
        QVERIFY(m_window->displayCheckRunning());
        m_window->startDisplayCheck(); // a second start while it runs changes nothing
        QTRY_VERIFY(m_window->syncOutput()->monitorRunning());
        const auto grey = [&] {
            if (m_window->centre.size() <= firstSample)
                return false;
            const int colour = m_window->centre.last();
            for (int shift : {16, 8, 0})
                if (qAbs(((colour >> shift) & 0xff) - 0x80) > 2)
                    return false;
            return true;
        };
        QTRY_VERIFY2(grey(), "the check's grey is not shown");
        // Ten seconds of grey, then the verdict.
        QVERIFY(finished.wait(10000 + kEventWaitMs));
        QCOMPARE(finished.size(), 1);
        const QString verdict = finished.first().first().toString();
        QVERIFY2(
            verdict.startsWith(QStringLiteral("Fit for shutter glasses: ")) ||
                verdict.startsWith(QStringLiteral("Not fit for shutter glasses: the interval")) ||
                verdict.startsWith(QStringLiteral("Not fit for shutter glasses: ")),
            qPrintable(verdict));
        // Xvfb's blanks do come, so the check never says that they are missing.
        QVERIFY2(!verdict.contains(QStringLiteral("no vertical blanks")), qPrintable(verdict));
        // Ten seconds at the refresh rate: presents all along (on change there would be a few),
        // never more than the refresh allows. How many a loaded machine manages is its own.
        const qint64 presents = m_window->presentedFrames() - before;
        QVERIFY2(presents >= 50 && presents <= 700, qPrintable(QString::number(presents)));
        QVERIFY(!m_window->displayCheckRunning());
        QTRY_VERIFY(!m_window->syncOutput()->monitorRunning());
        QVERIFY(presentsSettle(*m_window));
        const qint64 quiet = m_window->presentedFrames();
        QTest::qWait(1000);
        QVERIFY2(m_window->presentedFrames() - quiet <= 3, "presents on change only again");
        QCOMPARE(finished.size(), 1);
    }
};

int main(int argc, char **argv)
{
    prepareOpenGlDefaults();
    QApplication app(argc, argv);
    TestPresentStatistics test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_present_statistics.moc"
