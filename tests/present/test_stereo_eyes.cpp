// What each eye shows, read back from the window: styled (ASS) subtitles whole in each eye, the
// Dubois anaglyph's colours for side-by-side and top-bottom files, convergence and subtitle
// depth, and a file whose right eye comes first.

#include "capture_window.h"
#include "generated_clip.h"
#include "mpv_engine.h"
#include "mpv_video_window.h"
#include "opengl_defaults.h"
#include "overlay_message.h"
#include "playback_model.h"
#include "present_scheduler.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_readback.h"
#include "stereo_view.h"
#include "wait_limits.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// A side-by-side pair of 640x360 eyes: dark blue left, dark red right.
const QString kDarkPairGraph =
    "color=c=0x202060:s=640x360:r=25:d=3[a];color=c=0x602020:s=640x360:r=25:d=3[b];"
    "[a][b]hstack=inputs=2[v]";

bool yellow(QRgb c)
{
    return qRed(c) > 200 && qGreen(c) > 200 && qBlue(c) < 90;
}

} // namespace

class TestStereoEyes : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<CaptureWindow> m_window;

    QString clip(const QString &name, const QString &graph)
    {
        const QString path = m_dir.filePath(name + ".mkv");
        if (!QFile::exists(path)) {
            QString error;
            if (!makeClip(path, graph, &error))
                qWarning() << "clip" << name << "failed:" << error;
        }
        return path;
    }

    // A clip with an ASS track: a yellow line, no outline, at the top centre.
    QString withTopLine(const QString &video)
    {
        const QString subs = m_dir.filePath("top.ass");
        QFile file(subs);
        if (!file.open(QIODevice::WriteOnly))
            return QString();
        file.write("[Script Info]\nScriptType: v4.00+\nPlayResX: 640\nPlayResY: 360\n"
                   "ScaledBorderAndShadow: yes\n\n[V4+ Styles]\nFormat: Name, Fontname, "
                   "Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, Bold, "
                   "Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, "
                   "Outline, Shadow, Alignment, MarginL, MarginR, MarginV, Encoding\n"
                   "Style: Top,DejaVu Sans,40,&H0000FFFF,&H0000FFFF,&H00000000,&H00000000,-1,0,"
                   "0,0,100,100,0,0,1,0,0,8,10,10,20,1\n\n[Events]\nFormat: Layer, Start, End, "
                   "Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
                   "Dialogue: 0,0:00:00.00,0:00:30.00,Top,,0,0,0,,TOP LINE\n");
        file.close();
        const QString out =
            QFileInfo(video).path() + "/" + QFileInfo(video).baseName() + "-ass.mkv";
        QProcess ffmpeg;
        ffmpeg.start("ffmpeg",
                     {"-hide_banner", "-loglevel", "error", "-y", "-i", video, "-i", subs, "-map",
                      "0", "-map", "1", "-c", "copy", "-disposition:s:0", "default", out});
        ffmpeg.waitForFinished(30000);
        return ffmpeg.exitCode() == 0 ? out : QString();
    }

    // The dark side-by-side pair with the yellow line at the top.
    QString pairWithTopLine() { return withTopLine(clip("eyes-1", kDarkPairGraph)); }

    // Opens a clip paused in a mode and reads back passes until one of each eye (two, for the
    // frame-sequential modes) satisfies ready.
    template <typename Ready> QList<Capture> eyesOf(const QString &path, int mode, Ready ready)
    {
        m_window->playback()->stop();
        m_window->set3DMode(mode);
        m_window->playback()->loadMedia(path);
        m_window->playback()->pause();
        (void)QTest::qWaitFor([&] { return m_window->playback()->mediaLoaded(); }, kEventWaitMs);
        return readEyes(mode, ready);
    }

    template <typename Ready> QList<Capture> readEyes(int mode, Ready ready)
    {
        const bool twoEyes = mode == 1 || mode == 2;
        return passesWhen(*m_window, 6, 2, [&](const QList<Capture> &read) {
            bool seen[2] = {false, false};
            for (const Capture &c : read) {
                seen[c.eye & 1] = true;
                if (!ready(c))
                    return false;
            }
            return !twoEyes || (seen[0] && seen[1]);
        });
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_window = std::make_unique<WithOwnModel<CaptureWindow>>();
        QVERIFY(showAndWaitForGl(*m_window, QSize(640, 360)));
        QVERIFY(m_window->playback()->engineReady());
    }

    void init()
    {
        m_window->setStereoLayout(StereoLayout{});
        m_window->setConvergence(0);
        m_window->setSubtitleDepth(0);
        m_window->setSwapEyes(false);
        m_window->setAnaglyphStyle(AnaglyphStyle::Simple);
    }

    void styledLineWholeInEachEye_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("graph");
        QTest::newRow("side by side")
            << 1
            << "color=c=0x202060:s=640x360:r=25:d=3[a];color=c=0x602020:s=640x360:r=25:d=3[b];"
               "[a][b]hstack=inputs=2[v]";
        QTest::newRow("top-bottom")
            << 2
            << "color=c=0x202060:s=640x360:r=25:d=3[a];color=c=0x602020:s=640x360:r=25:d=3[b];"
               "[a][b]vstack=inputs=2[v]";
    }
    void styledLineWholeInEachEye()
    {
        QFETCH(int, mode);
        QFETCH(QString, graph);
        const QString video = withTopLine(clip(QStringLiteral("eyes-%1").arg(mode), graph));
        QVERIFY(!video.isEmpty());
        const QList<Capture> eyes =
            eyesOf(video, mode, [](const Capture &c) { return !boxOf(c.image, yellow).isEmpty(); });
        QVERIFY2(eyes.size() >= 2, "no pass was read back");
        QRect first;
        for (const Capture &c : eyes) {
            const QRect box = boxOf(c.image, yellow);
            const QString where = QStringLiteral("eye %1: %2").arg(c.eye).arg(describe(box));
            QVERIFY2(!box.isEmpty(), qPrintable("no yellow line in " + where));
            // In its colour: the middle of a letter is the style's yellow.
            // In its place: the top centre of the eye, 20 script pixels down (the eye is the
            // script's size here), as mode 0 places it over a 640x360 picture.
            QVERIFY2(qAbs(box.center().x() - 320) <= 4, qPrintable(where));
            QVERIFY2(box.top() >= 18 && box.top() <= 34 && box.bottom() < 90, qPrintable(where));
            // Whole: as wide as the line is, in both eyes alike.
            QVERIFY2(box.width() > 120 && box.left() > 60 && box.right() < 580, qPrintable(where));
            if (first.isEmpty())
                first = box;
            QVERIFY2(qAbs(box.left() - first.left()) <= 1 && qAbs(box.right() - first.right()) <= 1,
                     qPrintable(where + " against " + describe(first)));
            // Each eye shows its own picture under the line.
            const QRgb under = c.image.pixel(320, 250);
            const QRgb want = c.eye == 0 ? qRgb(0x20, 0x20, 0x60) : qRgb(0x60, 0x20, 0x20);
            QVERIFY2(qAbs(qRed(under) - qRed(want)) <= 6 && qAbs(qBlue(under) - qBlue(want)) <= 6,
                     qPrintable(where + " over " + describe(under)));
        }

        // Nearer: the left eye's line moves right, the right eye's left, by half of 40 pixels
        // of a 1920-pixel eye each (about 7 here).
        m_window->setSubtitleDepth(40);
        const QList<Capture> deep = eyesOf(video, mode, [&](const Capture &c) {
            const QRect box = boxOf(c.image, yellow);
            return !box.isEmpty() && box.left() != first.left();
        });
        QVERIFY2(deep.size() >= 2, "the depth never showed");
        for (const Capture &c : deep) {
            const int moved = boxOf(c.image, yellow).left() - first.left();
            QVERIFY2(qAbs(moved - (c.eye == 0 ? 7 : -7)) <= 1,
                     qPrintable(QStringLiteral("eye %1 moved %2").arg(c.eye).arg(moved)));
        }
    }

    // A message keeps clear of a sign at the top, drawn by the engine (mode 0) or by the eyes'
    // pass, and stays near the top all the same.
    void messageKeepsClearOfATopSign_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("graph");
        // Letterboxed: the engine lays the sign out on the picture, below the black bar.
        QTest::newRow("off: the engine draws the sign")
            << 0 << "color=c=0x202060:s=640x270:r=25:d=3[v]";
        QTest::newRow("side by side: the eyes' pass draws it")
            << 1
            << "color=c=0x202060:s=640x360:r=25:d=3[a];color=c=0x602020:s=640x360:r=25:d=3[b];"
               "[a][b]hstack=inputs=2[v]";
    }
    void messageKeepsClearOfATopSign()
    {
        QFETCH(int, mode);
        QFETCH(QString, graph);
        const QString video = withTopLine(clip(QStringLiteral("message-%1").arg(mode), graph));
        QVERIFY(!video.isEmpty());
        const QList<Capture> eyes =
            eyesOf(video, mode, [](const Capture &c) { return !boxOf(c.image, yellow).isEmpty(); });
        QVERIFY2(!eyes.isEmpty(), "the sign never showed");
        const QRect sign = boxOf(eyes.last().image, yellow);
        // Where the message would be without a sign.
        QVERIFY2(sign.top() < OverlayMessage::kEdgeDistance + 30, qPrintable(describe(sign)));

        m_window->showMessage(QStringLiteral("Volume: 50 %"));
        QLabel *label = m_window->overlay()->label();
        auto placed = [&] {
            return QRect(m_window->mapFromGlobal(label->geometry().topLeft()), label->size());
        };
        // Moved within a pass or two of showing, while it shows.
        QVERIFY2(QTest::qWaitFor(
                     [&] {
                         if (!m_window->presentScheduler()->continuous())
                             m_window->update();
                         return label->isVisible() &&
                                placed().top() > sign.bottom() + OverlayMessage::kSubtitleGap - 2;
                     },
                     kEventWaitMs),
                 qPrintable(describe(placed()) + " over the sign at " + describe(sign)));
        QVERIFY(label->isVisible());
        QVERIFY2(placed().bottom() < m_window->height() / 2, qPrintable(describe(placed())));
        // Centred as before.
        QVERIFY(qAbs(placed().center().x() - m_window->width() / 2) <= 2);
    }

    // The outputs that show both eyes in one picture: each eye's subtitles at its own depth,
    // on its own rows, columns or squares only (passive screens), or laid out for the eye as
    // the TV shows it after stretching a squeezed half back (3D TVs).
    void linesCarryEachEyesSubtitles_data() { addInterleavedModes(); }
    void linesCarryEachEyesSubtitles()
    {
        QFETCH(int, mode);
        const QString video = pairWithTopLine();
        QVERIFY(!video.isEmpty());
        // Which eye a pixel shows, from a pixel of the background on the same line.
        const auto leftEyeAt = [mode](const QImage &image, int x, int y) {
            const QPoint reference = mode == kRowsMode      ? QPoint(5, y)
                                     : mode == kColumnsMode ? QPoint(x, image.height() - 5)
                                                            : QPoint(5 + ((x + 5) & 1), y);
            const QRgb c = image.pixel(reference);
            return qBlue(c) > qRed(c);
        };
        const auto boxes = [&](const QImage &image) {
            QRect box[2];
            for (int y = 0; y < 120; ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    if (yellow(image.pixel(x, y)))
                        box[leftEyeAt(image, x, y) ? 0 : 1] |= QRect(x, y, 1, 1);
                }
            }
            return std::pair{box[0], box[1]};
        };
        for (const int depth : {0, 40}) {
            m_window->setSubtitleDepth(depth);
            // Nearer: the left eye's line moves right and the right eye's left, 7 pixels each.
            const int apart = depth == 0 ? 0 : 14;
            QString why;
            const QList<Capture> shown = eyesOf(video, mode, [&](const Capture &c) {
                const auto [left, right] = boxes(c.image);
                why = "left eye " + describe(left) + ", right eye " + describe(right);
                return !left.isEmpty() && !right.isEmpty() &&
                       qAbs(left.left() - right.left() - apart) <= 2 &&
                       qAbs(left.width() - right.width()) <= 2 && left.width() > 120;
            });
            QVERIFY2(!shown.isEmpty(), "no pass was read back");
            const auto [left, right] = boxes(shown.last().image);
            QVERIFY2(!left.isEmpty() && !right.isEmpty() &&
                         qAbs(left.left() - right.left() - apart) <= 2 &&
                         qAbs(left.width() - right.width()) <= 2 && left.width() > 120,
                     qPrintable(QStringLiteral("depth %1: %2").arg(depth).arg(why)));
        }
    }

    void tvHalvesShowSubtitlesInTheirShape_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("tv-sbs-half") << kTvSideBySideHalfMode;
        QTest::newRow("tv-tb-half") << kTvTopBottomHalfMode;
    }
    void tvHalvesShowSubtitlesInTheirShape()
    {
        QFETCH(int, mode);
        const QString video = pairWithTopLine();
        QVERIFY(!video.isEmpty());
        // The line as one eye shows it over the whole 640x360 window.
        const QList<Capture> whole =
            eyesOf(video, 1, [](const Capture &c) { return !boxOf(c.image, yellow).isEmpty(); });
        QVERIFY(!whole.isEmpty());
        const QRect line = boxOf(whole.last().image, yellow);
        QVERIFY2(line.width() > 120, qPrintable(describe(line)));

        // Each half holds its eye squeezed to half the width (or height); the TV stretches it
        // back, so the line must be squeezed just as much, in the same place of its eye.
        const bool sideBySide = mode == kTvSideBySideHalfMode;
        const QRect halves[2] = {sideBySide ? QRect(0, 0, 320, 360) : QRect(0, 0, 640, 180),
                                 sideBySide ? QRect(320, 0, 320, 360) : QRect(0, 180, 640, 180)};
        const auto inHalf = [](const QImage &image, const QRect &half) {
            return boxOf(image.copy(half), yellow);
        };
        const QRect want =
            sideBySide ? QRect(line.left() / 2, line.top(), line.width() / 2, line.height())
                       : QRect(line.left(), line.top() / 2, line.width(), line.height() / 2);
        const auto shaped = [&](const QImage &image, QString *why) {
            for (const QRect &half : halves) {
                const QRect box = inHalf(image, half);
                if (qAbs(box.left() - want.left()) > 2 || qAbs(box.width() - want.width()) > 3 ||
                    qAbs(box.top() - want.top()) > 2 || qAbs(box.height() - want.height()) > 3) {
                    if (why)
                        *why = describe(box) + " in the half at " + describe(half) + ", expected " +
                               describe(want);
                    return false;
                }
            }
            return true;
        };
        const QList<Capture> shown =
            eyesOf(video, mode, [&](const Capture &c) { return shaped(c.image, nullptr); });
        QVERIFY(!shown.isEmpty());
        QString why;
        QVERIFY2(shaped(shown.last().image, &why), qPrintable(why));
    }

    // A subtitle file the user loads beside the video (the engine's sub-add) shows the same way.
    void externalFileShowsInEachEye()
    {
        const QString video =
            clip("eyes-external",
                 "color=c=0x202060:s=640x360:r=25:d=3[a];color=c=0x602020:s=640x360:r=25:d=3[b];"
                 "[a][b]hstack=inputs=2[v]");
        QVERIFY(!withTopLine(video).isEmpty()); // writes top.ass
        const QString subs = m_dir.filePath("top.ass");
        m_window->playback()->stop();
        m_window->set3DMode(1);
        m_window->playback()->loadMedia(video);
        m_window->playback()->pause();
        QVERIFY(QTest::qWaitFor([&] { return m_window->playback()->mediaLoaded(); }, kEventWaitMs));
        QVERIFY(m_window->playback()->loadSubtitle(subs));
        const QList<Capture> eyes =
            readEyes(1, [](const Capture &c) { return !boxOf(c.image, yellow).isEmpty(); });
        QVERIFY2(eyes.size() >= 2, "no pass was read back");
        for (const Capture &c : eyes) {
            const QRect box = boxOf(c.image, yellow);
            QVERIFY2(!box.isEmpty() && qAbs(box.center().x() - 320) <= 4 && box.top() < 40,
                     qPrintable(QStringLiteral("eye %1: %2").arg(c.eye).arg(describe(box))));
        }
    }

    void anaglyphColours_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("topBottom");
        QTest::addColumn<int>("convergence");
        QTest::newRow("Dubois, side by side") << int(AnaglyphStyle::Dubois) << false << 0;
        QTest::newRow("Dubois, top-bottom") << int(AnaglyphStyle::Dubois) << true << 0;
        QTest::newRow("simple, top-bottom") << int(AnaglyphStyle::Simple) << true << 0;
        QTest::newRow("simple, side by side, nearer") << int(AnaglyphStyle::Simple) << false << 40;
        QTest::newRow("Dubois, side by side, nearer") << int(AnaglyphStyle::Dubois) << false << 40;
    }
    void anaglyphColours()
    {
        QFETCH(int, style);
        QFETCH(bool, topBottom);
        QFETCH(int, convergence);
        const QRgb left = qRgb(0xC8, 0x64, 0x32), right = qRgb(0x1E, 0x96, 0xDC);
        const QString graph =
            QStringLiteral("color=c=0xC86432:s=320x180:r=25:d=3[a];color=c=0x1E96DC:s=320x180:"
                           "r=25:d=3[b];[a][b]%1=inputs=2[v]")
                .arg(topBottom ? "vstack" : "hstack");
        const QString video = clip(topBottom ? "known-tb" : "known-sbs", graph);
        StereoLayout layout;
        layout.packing = topBottom ? StereoPacking::TopBottom : StereoPacking::SideBySide;
        m_window->setStereoLayout(layout);
        m_window->setAnaglyphStyle(AnaglyphStyle(style));
        m_window->setConvergence(convergence);
        const auto mix = [style](QRgb l, QRgb r) {
            return style == int(AnaglyphStyle::Dubois) ? duboisMix(kRedCyanTable, l, r)
                                                       : qRgb(qRed(l), qGreen(r), qBlue(r));
        };
        const QRgb want = mix(left, right);
        const QList<Capture> shown = eyesOf(video, 3, [](const Capture &c) {
            return c.image.pixel(c.image.width() / 2, c.image.height() / 2) != qRgb(0, 0, 0);
        });
        QVERIFY(!shown.isEmpty());
        for (const QPoint at : {QPoint(160, 90), QPoint(320, 180), QPoint(480, 270)}) {
            const QRgb got = shown.last().image.pixel(at);
            QVERIFY2(qAbs(qRed(got) - qRed(want)) <= 3 && qAbs(qGreen(got) - qGreen(want)) <= 3 &&
                         qAbs(qBlue(got) - qBlue(want)) <= 3,
                     qPrintable(describe(got) + " expected " + describe(want)));
        }
        if (convergence != 0) {
            // Nearer: the left eye's picture moves right and the right eye's left (about 7
            // pixels each), so at the left edge only the right eye is seen, at the right edge
            // only the left one.
            const QImage &image = shown.last().image;
            const int y = image.height() / 2;
            for (const auto &[x, expected] : {std::pair{2, mix(qRgb(0, 0, 0), right)},
                                              std::pair{image.width() - 3, mix(left, 0)}}) {
                const QRgb got = image.pixel(x, y);
                QVERIFY2(qAbs(qRed(got) - qRed(expected)) <= 3 &&
                             qAbs(qGreen(got) - qGreen(expected)) <= 3 &&
                             qAbs(qBlue(got) - qBlue(expected)) <= 3,
                         qPrintable(QString::number(x) + ": " + describe(got) + " expected " +
                                    describe(expected)));
            }
        }
    }

    void convergenceAndEyeOrder()
    {
        const QString video =
            clip("order", "color=c=0xC00000:s=640x360:r=25:d=3[a];color=c=0x00C000:s=640x360:"
                          "r=25:d=3[b];[a][b]hstack=inputs=2[v]");
        // The file says its right eye comes first: the left refresh shows the second half.
        StereoLayout layout;
        layout.packing = StereoPacking::SideBySide;
        layout.rightFirst = true;
        m_window->setStereoLayout(layout);
        m_window->setConvergence(40);
        const QList<Capture> eyes = eyesOf(
            video, 1, [](const Capture &c) { return c.image.pixel(320, 180) != qRgb(0, 0, 0); });
        QVERIFY(eyes.size() >= 2);
        for (const Capture &c : eyes) {
            // presentedEye is the half shown; the glasses' left refresh shows half 1 (green).
            const bool leftRefresh = c.eye == 1;
            const QRgb centre = c.image.pixel(320, 180);
            QVERIFY2(leftRefresh ? qGreen(centre) > 180 : qRed(centre) > 180,
                     qPrintable(describe(centre)));
            // Nearer: the left eye's picture moves right (a black strip at its left edge), the
            // right eye's left, by about 7 pixels.
            const QRect picture =
                boxOf(c.image, [](QRgb p) { return qRed(p) > 100 || qGreen(p) > 100; });
            QVERIFY2(leftRefresh ? qAbs(picture.left() - 7) <= 1 && picture.right() == 639
                                 : picture.left() == 0 && qAbs(picture.right() - 632) <= 1,
                     qPrintable(describe(picture)));
        }
    }

    void cleanupTestCase() { m_window.reset(); }
};

int main(int argc, char **argv)
{
    prepareOpenGlDefaults();
    // Widgets: the overlay message is a label.
    QApplication app(argc, argv);
    TestStereoEyes test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_stereo_eyes.moc"
