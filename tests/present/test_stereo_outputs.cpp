// The outputs for passive screens, 3D TVs and the other anaglyph glasses, and a 3D file shown
// in 2D, read back from a real window under a real window manager (openbox): a side-by-side
// clip with a red left eye and a green right eye. Run at 100 % and at 200 % (QT_SCALE_FACTOR).

#include "capture_window.h"
#include "generated_clip.h"
#include "opengl_defaults.h"
#include "playback_model.h"
#include "present_scheduler.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_detector.h"
#include "stereo_readback.h"
#include "stereo_view.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// The eyes' colours in the clip are red left and green right, and black is what shows where
// neither eye is drawn. The tests tell eyes and bars apart by these three values alone.
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kBlack = qRgb(0, 0, 0);

// A point of the window as fractions of its width and height (from the top-left) and the
// colour expected there.
struct Expect {
    // Fractions rather than pixels let one table of expectations serve every window size and
    // scale: 0.25 is column 80 of a 320-pixel picture and column 160 of a 640-pixel one.
    double x;
    double y;
    QRgb colour;
};

// The client area's top-left corner on the screen in device pixels, as the X server has it.
QPoint screenCorner(WId window)
{
    // Asks the X server through xwininfo, so the answer is in device pixels and unaffected by Qt's
    // scaling. The patterns accept a minus sign for a window partly off the screen, and text that
    // doesn't match gives 0 for that coordinate.
    QProcess info;
    info.start("xwininfo", {"-id", QString::number(window)});
    info.waitForFinished(5000);
    const QString text = QString::fromLocal8Bit(info.readAllStandardOutput());
    const auto x = QRegularExpression("Absolute upper-left X:\\s+(-?\\d+)").match(text);
    const auto y = QRegularExpression("Absolute upper-left Y:\\s+(-?\\d+)").match(text);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

} // namespace

// QTest keeps table columns in QVariant, so the list type has to be known to the meta-type system
// before outputs_data() can add a column of it and outputs() can fetch it.
Q_DECLARE_METATYPE(QList<Expect>)

class TestStereoOutputs : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Runs for the whole test class: started before the window is made, and stopped in
    // cleanupTestCase() only after the window is gone.
    QProcess m_openbox;
    // One window serves all the tests, so what one test sets is still there for the next. init()
    // puts back the stereo options, but not the 3D mode or the loaded file: a test sets its own
    // mode, and a test that loads a different picture belongs after those that need the red and
    // green clip.
    std::unique_ptr<CaptureWindow> m_window;

    template <typename Ready> QImage pictureWhen(Ready ready)
    {
        // The leading :: reaches the free function; without it the name would find this member,
        // which takes one argument. Callers check the returned image again with the same
        // condition, and that second check is what fails the test and gives the reason.
        return ::pictureWhen(*m_window, ready);
    }

    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.start("ffmpeg",
                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        // The exit code counts only once the process has finished, hence the order of the two
        // tests. A program that doesn't start or takes over a minute gives false, and one still
        // running is killed when the QProcess is destroyed.
        return process.waitForFinished(60000) && process.exitCode() == 0;
    }

    static QRgb at(const QImage &image, double x, double y)
    {
        // A fraction of 1.0 would land one past the last pixel, so it is clamped: at 320 pixels
        // wide, 0.95 gives column 304 and 1.0 gives 319 instead of 320.
        return image.pixel(std::min(int(x * image.width()), image.width() - 1),
                           std::min(int(y * image.height()), image.height() - 1));
    }

    static bool matches(const QImage &image, const QList<Expect> &expected, QString *why = nullptr)
    {
        // Stops at the first point that is off, so the reason names only that one. While passes
        // are being polled the reason is left out, and the final check asks for it.
        for (const Expect &e : expected) {
            const QRgb c = at(image, e.x, e.y);
            if (!near(c, e.colour)) {
                if (why)
                    *why = QString("at %1,%2: %3, expected %4")
                               .arg(e.x)
                               .arg(e.y)
                               .arg(describe(c), describe(e.colour));
                return false;
            }
        }
        return true;
    }

    // Whether every pixel of a band in the middle of the picture shows the eye the screen's
    // parity asks for: the left eye (red) where the line is even and leftOnEven, else green.
    static bool interleavedRight(const QImage &image, int mode, QPoint corner, bool leftOnEven,
                                 bool swapped, QString *why)
    {
        // Only the middle third each way is read, well inside the picture: in a 320x180 image
        // these are rows 60 to 119 and columns 106 to 212.
        for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y) {
            for (int x = image.width() / 3; x < 2 * image.width() / 3; ++x) {
                // The pattern belongs to the screen, not the window, so window pixels are turned
                // into screen pixels before parity is taken. With the corner at row 51, window row
                // 90 is screen row 141 and counts as odd.
                const int row = corner.y() + y;
                const int column = corner.x() + x;
                // In the checkerboard, neighbours across and down must differ, which the sum of
                // row and column gives: 10+4 is even, 10+5 and 11+4 are odd.
                const int line = mode == kRowsMode      ? row
                                 : mode == kColumnsMode ? column
                                                        : row + column;
                const bool left = ((line % 2 == 0) == leftOnEven) != swapped;
                const QRgb want = left ? kRed : kGreen;
                // Every pixel has to be one eye's colour within 8, so a picture that blends
                // neighbouring lines fails. The reason is written without a null check here, so
                // callers have to pass a string.
                if (!near(image.pixel(x, y), want, 8)) {
                    *why = QString("pixel %1,%2 (screen %3,%4): %5, expected %6")
                               .arg(x)
                               .arg(y)
                               .arg(column)
                               .arg(row)
                               .arg(describe(image.pixel(x, y)), describe(want));
                    return false;
                }
            }
        }
        return true;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // The window manager has to be running before the window is first shown, so that the
        // window is managed from the start; moving it and going full screen later rely on that.
        m_openbox.start("openbox", {"--sm-disable"});
        QVERIFY2(m_openbox.waitForStarted(5000), "openbox did not start");
        // A started process is not yet a working window manager. Window managers that follow the
        // EWMH standard set this root property when they take over, and xprop prints "window id"
        // only once it is there.
        QVERIFY(QTest::qWaitFor(
            [] {
                QProcess xprop;
                xprop.start("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"});
                xprop.waitForFinished(5000);
                return xprop.readAllStandardOutput().contains("window id");
            },
            10000));
        const QString clip = m_dir.filePath("red-green.mkv");
        QString error;
        // The green is given as a number because ffmpeg's own "green" is the darker 0x008000,
        // which would not match kGreen.
        QVERIFY2(makeClip(clip, sideBySideGraph("red", "0x00ff00"), &error), qPrintable(error));
        m_window = std::make_unique<WithOwnModel<CaptureWindow>>();
        QVERIFY(showAndWaitForGl(*m_window, QSize(320, 180)));
        // Loaded once here and left paused, so the tests that follow look at a still picture and
        // the clip can't run out under them.
        m_window->playback()->loadMedia(clip);
        m_window->playback()->pause();
        QVERIFY(QTest::qWaitFor([&] { return m_window->playback()->mediaLoaded(); }, 15000));
        qInfo("scale %s, %gx device pixels", qgetenv("QT_SCALE_FACTOR").constData(),
              m_window->devicePixelRatio());
    }

    void init()
    {
        // QTest calls init() before each row of a data table too, so a row starts from this layout
        // whatever the one before it changed. Half squeeze means each half of the stored frame is
        // stretched back to a whole eye.
        StereoLayout sideBySide;
        sideBySide.packing = StereoPacking::SideBySide;
        sideBySide.squeeze = EyeSqueeze::Half;
        m_window->setStereoLayout(sideBySide);
        m_window->setSwapEyes(false);
        m_window->setShowStoredFrame(false);
        m_window->setLeftOnEvenLines(true);
        m_window->setConvergence(0);
    }

    void outputs_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("swapped");
        QTest::addColumn<QList<Expect>>("expected");
        // The expected mixes take the left eye's colour first and the right eye's second, so the
        // swapped case is the same table with the two colours exchanged.
        const QRgb gm = duboisMix(kGreenMagentaTable, kRed, kGreen);
        const QRgb gmSwapped = duboisMix(kGreenMagentaTable, kGreen, kRed);
        const QRgb ab = duboisMix(kAmberBlueTable, kRed, kGreen);
        // Two points lie side by side and two one above the other, so a picture still split into
        // halves either way gets at least one of them wrong.
        const auto everywhere = [](QRgb c) {
            return QList<Expect>{{0.25, 0.5, c}, {0.75, 0.5, c}, {0.5, 0.25, c}, {0.5, 0.75, c}};
        };
        QTest::newRow("off: the left eye whole") << 0 << false << everywhere(kRed);
        QTest::newRow("off, swapped: the right eye whole") << 0 << true << everywhere(kGreen);
        // The points near the outer corners show that each eye fills its half up to the edge; a
        // letterboxed eye would leave black there.
        QTest::newRow("tv-sbs-half") << kTvSideBySideHalfMode << false
                                     << QList<Expect>{{0.25, 0.5, kRed},
                                                      {0.75, 0.5, kGreen},
                                                      {0.05, 0.05, kRed},
                                                      {0.95, 0.95, kGreen}};
        QTest::newRow("tv-sbs-half, swapped")
            << kTvSideBySideHalfMode << true
            << QList<Expect>{{0.25, 0.5, kGreen}, {0.75, 0.5, kRed}};
        // Each 16:9 eye in a half of a 16:9 window: a band across the middle, black above.
        QTest::newRow("tv-sbs-full") << kTvSideBySideFullMode << false
                                     << QList<Expect>{{0.25, 0.5, kRed},
                                                      {0.75, 0.5, kGreen},
                                                      {0.25, 0.1, kBlack},
                                                      {0.75, 0.9, kBlack}};
        QTest::newRow("tv-tb-half") << kTvTopBottomHalfMode << false
                                    << QList<Expect>{{0.5, 0.25, kRed},
                                                     {0.5, 0.75, kGreen},
                                                     {0.05, 0.05, kRed},
                                                     {0.95, 0.95, kGreen}};
        // A 16:9 eye in the 320x90 half of a 320x180 window is 160 pixels wide, with 80 black
        // pixels on each side. The points at 0.1 and 0.9, columns 32 and 288, fall in those bars.
        QTest::newRow("tv-tb-full") << kTvTopBottomFullMode << false
                                    << QList<Expect>{{0.5, 0.25, kRed},
                                                     {0.5, 0.75, kGreen},
                                                     {0.1, 0.25, kBlack},
                                                     {0.9, 0.75, kBlack}};
        QTest::newRow("tv-tb-full, swapped")
            << kTvTopBottomFullMode << true
            << QList<Expect>{{0.5, 0.25, kGreen}, {0.5, 0.75, kRed}};
        QTest::newRow("gm") << kGreenMagentaMode << false << everywhere(gm);
        QTest::newRow("gm, swapped") << kGreenMagentaMode << true << everywhere(gmSwapped);
        QTest::newRow("ab") << kAmberBlueMode << false << everywhere(ab);
    }
    void outputs()
    {
        QFETCH(int, mode);
        QFETCH(bool, swapped);
        QFETCH(QList<Expect>, expected);
        m_window->set3DMode(mode);
        m_window->setSwapEyes(swapped);
        // The first passes may still show the previous row's mode, so passes are read until one
        // matches. The check after it runs on the picture that came back and supplies the text for
        // a failure.
        const QImage picture = pictureWhen([&](const QImage &i) { return matches(i, expected); });
        QString why;
        QVERIFY2(matches(picture, expected, &why), qPrintable(why));
    }

    // A file the player itself finds to be side by side (here by its name), watched with the
    // output off: its left eye, whole, over the whole window.
    void detectedSideBySideShownIn2D()
    {
        const QString named = m_dir.filePath("trip.hsbs.mkv");
        // QFile::copy() does not overwrite and returns false when the target is there, so an
        // existing copy is accepted first.
        QVERIFY(QFile::exists(named) || QFile::copy(m_dir.filePath("red-green.mkv"), named));
        const StereoDetector::Result found = StereoDetector::detect(named, 10000);
        // The layout is optional, so it is checked before the next line reads through it; QVERIFY
        // leaves the test when it is empty.
        QVERIFY(found.detection.layout);
        QCOMPARE(found.detection.layout->packing, StereoPacking::SideBySide);
        m_window->playback()->loadMedia(named);
        m_window->playback()->pause();
        // Takes the place of the layout that init() set, so the picture below depends on what the
        // detector found.
        m_window->setStereoLayout(*found.detection.layout);
        m_window->set3DMode(0);
        // A point close to each of the four edges: the packed frame would be green at 0.95 across,
        // and a left eye drawn with bars would be black at one pair of edges.
        const QList<Expect> leftEye{
            {0.05, 0.5, kRed}, {0.95, 0.5, kRed}, {0.5, 0.05, kRed}, {0.5, 0.95, kRed}};
        const QImage picture = pictureWhen([&](const QImage &i) { return matches(i, leftEye); });
        QString why;
        QVERIFY2(matches(picture, leftEye, &why), qPrintable(why));
    }

    void storedFrameOnRequest()
    {
        // Mode 0 by itself shows the left eye over the whole window, as the "off" row of outputs()
        // checks. Green at three quarters across therefore appears only if the stored frame is
        // shown as it is.
        m_window->set3DMode(0);
        m_window->setShowStoredFrame(true);
        const QList<Expect> packed{{0.25, 0.5, kRed}, {0.75, 0.5, kGreen}};
        const QImage picture = pictureWhen([&](const QImage &i) { return matches(i, packed); });
        QString why;
        QVERIFY2(matches(picture, packed, &why), qPrintable(why));
    }

    void interleaved_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("leftOnEven");
        QTest::addColumn<bool>("swapped");
        QTest::newRow("rows") << kRowsMode << true << false;
        QTest::newRow("rows, left on odd") << kRowsMode << false << false;
        QTest::newRow("rows, swapped") << kRowsMode << true << true;
        QTest::newRow("columns") << kColumnsMode << true << false;
        QTest::newRow("checkerboard") << kCheckerboardMode << true << false;
        // The two settings cancel out: on an even square "left on odd" picks the right eye and the
        // swap turns it back to the left, so this row expects the same picture as the plain
        // checkerboard.
        QTest::newRow("checkerboard, left on odd, swapped") << kCheckerboardMode << false << true;
    }
    void interleaved()
    {
        QFETCH(int, mode);
        QFETCH(bool, leftOnEven);
        QFETCH(bool, swapped);
        m_window->set3DMode(mode);
        m_window->setLeftOnEvenLines(leftOnEven);
        m_window->setSwapEyes(swapped);
        // Read from the X server once, as nothing moves the window during this test. An error of
        // one pixel here would turn every expected colour round.
        const QPoint corner = screenCorner(m_window->winId());
        QString why;
        const QImage picture = pictureWhen([&](const QImage &i) {
            return interleavedRight(i, mode, corner, leftOnEven, swapped, &why);
        });
        QVERIFY2(interleavedRight(picture, mode, corner, leftOnEven, swapped, &why),
                 qPrintable(why));
    }

    // Nearer: the left eye's picture moves right and the right eye's left, as in the other
    // outputs; each leaves a black strip at its edge, on its own lines only.
    void interleavedConvergence_data() { addInterleavedModes(); }
    void interleavedConvergence()
    {
        QFETCH(int, mode);
        m_window->set3DMode(mode);
        m_window->setConvergence(40);
        const QPoint corner = screenCorner(m_window->winId());
        const auto edgesRight = [&](const QImage &image, QString *why) {
            const int w = image.width();
            // Half of 40 pixels of a 1920-pixel eye: 3.3 pixels at 320, 6.7 at 640.
            for (int y = image.height() / 3; y < 2 * image.height() / 3; ++y) {
                // The two outermost columns at each side lie inside the black strip even at 320
                // pixels, where it is about 3 wide. Taking two gives both parities at each edge,
                // which the column and checkerboard modes need.
                for (const int x : {0, 1, w - 2, w - 1}) {
                    const int row = corner.y() + y;
                    const int column = corner.x() + x;
                    const int line = mode == kRowsMode      ? row
                                     : mode == kColumnsMode ? column
                                                            : row + column;
                    // Even lines are the left eye's because init() has set left on even lines and
                    // no swap.
                    const bool left = line % 2 == 0;
                    const bool leftEdge = x < 2;
                    // In rows mode, an even screen row reads black, black at the left edge and
                    // red, red at the right; an odd one reads green, green and then black, black.
                    const QRgb want =
                        left ? (leftEdge ? kBlack : kRed) : (leftEdge ? kGreen : kBlack);
                    if (!near(image.pixel(x, y), want, 8)) {
                        if (why)
                            *why = QString("pixel %1,%2: %3, expected %4")
                                       .arg(x)
                                       .arg(y)
                                       .arg(describe(image.pixel(x, y)), describe(want));
                        return false;
                    }
                }
            }
            return true;
        };
        const QImage picture = pictureWhen([&](const QImage &i) { return edgesRight(i, nullptr); });
        QString why;
        QVERIFY2(edgesRight(picture, &why), qPrintable(why));
    }

    // The window moved down by one device pixel: the rows keep the screen's parity, so what a
    // window row shows changes eye, also while paused.
    void rowsFollowTheScreen()
    {
        m_window->set3DMode(kRowsMode);
        QString why;
        const QPoint before = screenCorner(m_window->winId());
        QImage picture = pictureWhen([&](const QImage &i) {
            return interleavedRight(i, kRowsMode, before, true, false, &why);
        });
        QVERIFY2(interleavedRight(picture, kRowsMode, before, true, false, &why), qPrintable(why));
        // Kept to compare with the same window point after the move, when it has to show the other
        // eye.
        const QRgb rowColour = picture.pixel(picture.width() / 2, picture.height() / 2);

        // xdotool moves the client window in device pixels; the window manager moves its frame.
        QProcess move;
        move.start("xdotool", {"windowmove", "--sync", QString::number(m_window->winId()),
                               QString::number(before.x()), QString::number(before.y() + 1)});
        QVERIFY(move.waitForFinished(10000));
        QPoint after;
        // Polls the X server until the corner has changed, and leaves the new corner in "after"
        // for the parity check below.
        QVERIFY(QTest::qWaitFor(
            [&] {
                after = screenCorner(m_window->winId());
                return after != before;
            },
            10000));
        // The distance matters: a move by two rows, or any even number, would keep the parity and
        // leave the colours as they were.
        QCOMPARE(after.y() - before.y(), 1);
        // No update() here: the move alone must present the rows anew.
        m_window->captures.clear();
        // Asks for one pass to be read back; the count drops to zero once it has been taken. The
        // old captures are cleared first so that a picture from before the move can't be mistaken
        // for a new one.
        m_window->wanted = 1;
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (m_window->wanted > 0 || m_window->captures.isEmpty())
                             return false;
                         if (interleavedRight(m_window->captures.last().image, kRowsMode, after,
                                              true, false, &why))
                             return true;
                         // This pass still had the wrong rows, for instance because it was drawn
                         // before the move was noticed. It is dropped and one more is asked for,
                         // until the time runs out.
                         m_window->captures.clear();
                         m_window->wanted = 1;
                         return false;
                     },
                     10000),
                 qPrintable(why));
        const QImage moved = m_window->captures.last().image;
        // A window row whose screen row was 140 is now on 141, so the colour at the centre has to
        // change from one eye's to the other's.
        QVERIFY(!near(moved.pixel(moved.width() / 2, moved.height() / 2), rowColour));
    }

    // Full screen: the window's corner is the screen's, and its rows are the screen's rows.
    void rowsInFullScreen()
    {
        m_window->set3DMode(kRowsMode);
        const QRect normal = m_window->geometry();
        m_window->showFullScreen();
        // Qt gives the screen in logical pixels, while the captured image is in device pixels. At
        // 200 % a logical 960x540 is 1920x1080 here.
        const QSize screen = m_window->screen()->geometry().size() * m_window->devicePixelRatio();
        QVERIFY(QTest::qWaitFor(
            [&] {
                // The state flag, the position and the size can change at different moments, so
                // all three have to agree before any rows are judged.
                return m_window->windowStates().testFlag(Qt::WindowFullScreen) &&
                       screenCorner(m_window->winId()) == QPoint(0, 0) &&
                       m_window->size() * m_window->devicePixelRatio() == screen;
            },
            kEventWaitMs));
        QString why;
        const QImage picture = pictureWhen([&](const QImage &i) {
            // The size is compared first because a pass from before the window grew could still
            // arrive, and its rows would be counted from another corner.
            return i.size() == screen &&
                   interleavedRight(i, kRowsMode, QPoint(0, 0), true, false, &why);
        });
        // The result is kept instead of verified on the spot: a failing QVERIFY returns at once
        // and would leave the window full screen for the tests after this one.
        const bool right = picture.size() == screen &&
                           interleavedRight(picture, kRowsMode, QPoint(0, 0), true, false, &why);
        m_window->showNormal();
        QVERIFY(QTest::qWaitFor([&] { return m_window->geometry() == normal; }, kEventWaitMs));
        QVERIFY2(right, qPrintable(why));
    }

    // A file with a video track per eye plays as a full side-by-side pair: in the shutter mode
    // each pass shows one track whole.
    void twoStreamFileShowsEachTrackAsItsEye()
    {
        const QString pair = m_dir.filePath("holiday.mkv");
        // The right eye is deliberately the first track and the left the second, with only the
        // titles to tell them apart, so taking the tracks in file order would give the wrong eyes.
        QVERIFY(
            ffmpeg({"-f", "lavfi", "-i", "color=c=0x00ff00:s=160x180:r=25:d=2", "-f", "lavfi", "-i",
                    "color=c=red:s=160x180:r=25:d=2", "-map", "0", "-map", "1", "-metadata:s:v:0",
                    "title=Right eye", "-metadata:s:v:1", "title=Left eye", "-c:v", "ffv1", pair}));
        const StereoDetector::Result found = StereoDetector::detect(pair, 10000);
        QCOMPARE(found.twoStream.kind, TwoStreamChoice::Kind::Pair);
        // Tracks count from 1 in the order they were mapped: the green "Right eye" is 1 and the
        // red "Left eye" is 2.
        QCOMPARE(found.twoStream.leftTrack, 2);
        QCOMPARE(found.twoStream.rightTrack, 1);
        QVERIFY(found.detection.layout);
        QCOMPARE(found.detection.layout->packing, StereoPacking::SideBySide);
        // Full, because each track holds its eye at its own width: two of 160x180 make a 320x180
        // pair with nothing to stretch back.
        QCOMPARE(found.detection.layout->squeeze, EyeSqueeze::Full);

        m_window->playback()->loadMedia(pair);
        m_window->playback()->pause();
        m_window->playback()->pairVideoTracks(found.twoStream.leftTrack,
                                              found.twoStream.rightTrack);
        m_window->setStereoLayout(*found.detection.layout);
        m_window->set3DMode(1);
        // The engine's picture is the two tracks side by side, each at its own size.
        QTRY_COMPARE_WITH_TIMEOUT(m_window->playback()->pictureParams().displaySize,
                                  QSize(320, 180), kEventWaitMs);
        // Lives outside the wait, so the two eyes may be seen in different rounds of four passes.
        // The wait ends only on a round in which every pass was right.
        bool seen[2] = {false, false};
        QVERIFY(QTest::qWaitFor(
            [&] {
                m_window->captures.clear();
                m_window->wanted = 4;
                if (!QTest::qWaitFor([&] { return m_window->wanted <= 0; }, kEventWaitMs))
                    return false;
                for (const Capture &c : m_window->captures) {
                    const QRgb centre = at(c.image, 0.5, 0.5);
                    // Each eye keeps its own shape (160x180): bars at the sides.
                    const QRgb edge = at(c.image, 0.5, 0.05);
                    // An eye of 160x180 in a 320x180 window leaves 80 black pixels on each side,
                    // and 0.1 across is column 32. An eye stretched to the window's width would
                    // show its colour here.
                    const QRgb bar = at(c.image, 0.1, 0.5);
                    const QRgb want = c.eye == 0 ? kRed : kGreen;
                    if (!near(centre, want) || !near(edge, want) || !near(bar, kBlack))
                        return false;
                    seen[c.eye & 1] = true;
                }
                return seen[0] && seen[1];
            },
            kEventWaitMs));
    }

    // Tracks of another size or rate: a line in the log, and the file plays as it is.
    void twoStreamMismatchIsSaid()
    {
        const QString odd = m_dir.filePath("odd.3d.mkv");
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "color=c=red:s=160x180:r=25:d=1", "-f", "lavfi", "-i",
                        "color=c=blue:s=160x90:r=25:d=1", "-map", "0", "-map", "1", "-c:v", "ffv1",
                        odd}));
        // Has to come before detect(), as it announces a message still to come. QTest also fails
        // the test if the warning never arrives, so this line checks the log as well as keeping it
        // quiet.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("two video tracks that differ in size or rate.*"
                                                "160x180.*160x90.*first alone"));
        const StereoDetector::Result found = StereoDetector::detect(odd, 10000);
        // The tracks share width and rate and differ only in height, 180 against 90, which is
        // enough to refuse them as a pair.
        QCOMPARE(found.twoStream.kind, TwoStreamChoice::Kind::Mismatch);
    }

    void cleanupTestCase()
    {
        // The window goes while its window manager still runs, and the reset does nothing if the
        // window was never made.
        m_window.reset();
        if (m_openbox.state() != QProcess::NotRunning) {
            // Asks openbox to quit and kills it only if it is still there after 3 seconds; a
            // process that never started is skipped by the state check.
            m_openbox.terminate();
            if (!m_openbox.waitForFinished(3000))
                m_openbox.kill();
        }
    }
};

int main(int argc, char **argv)
{
    // Stands before the QApplication because Qt wants application-wide OpenGL settings in place
    // before that object is built.
    prepareOpenGlDefaults();
    // The overlay's message is a widget.
    QApplication app(argc, argv);
    // Declared after the application, so its window and processes are destroyed before the
    // application is.
    TestStereoOutputs test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_stereo_outputs.moc"
