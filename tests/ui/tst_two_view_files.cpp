// Two-view (MV-HEVC) files in the control window with the real engine: the layout they are
// known by, the sentence when the engine decodes only the first view, and the picture that
// then shows (the base view, whole), read back from the video window. Clips made at test time
// (left eye red, right eye green).

#include "capture_window.h"
#include "control_widgets.h"
#include "file_stereo.h"
#include "gl_test_format.h"
#include "main_window.h"
#include "playback_model.h"
#include "player_commands.h"
#include "settings_home.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_layout_text.h"
#include "stereo_settings.h"
#include "two_view_clips.h"
#include "wait_limits.h"

#include <QFile>
#include <QLabel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

bool near(QRgb a, QRgb b, int tolerance = 12)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance &&
           std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

const QRgb kRed = qRgb(255, 0, 0);
const QRgb kGreen = qRgb(0, 255, 0);
const QRgb kYellow = qRgb(255, 255, 0);
const QRgb kWhite = qRgb(255, 255, 255);

// Where the white square is along a row through it (its left edge, in pixels of the half);
// -1 when the row has none.
int squareIn(const QImage &image, int from, int to, int y)
{
    for (int x = from; x < to; ++x)
        if (near(image.pixel(x, y), kWhite, 60))
            return x - from;
    return -1;
}

} // namespace

class TstTwoViewFiles : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    TwoViewClips m_clips;
    std::unique_ptr<WithOwnModel<CaptureWindow>> m_video;
    std::unique_ptr<MainWindow> m_window;

    void createPair()
    {
        m_video = std::make_unique<WithOwnModel<CaptureWindow>>();
        m_video->setPosition(40, 40);
        m_video->resize(320, 180);
        QVERIFY(showAndWaitForGl(*m_video));
        m_window = std::make_unique<MainWindow>(m_video.get());
        m_window->move(40, 260);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    }

    QString layoutShown() { return m_window->findChild<QLabel *>("layoutLabel")->text(); }
    QString shownMode() { return ControlWidgets::of(*m_window).cb3dMode->currentText(); }

    // Reads back presenting passes until one shows what ready wants; the last one read.
    template <typename Ready> QImage pictureWhen(Ready ready)
    {
        QImage last;
        for (int round = 0; round < 60; ++round) {
            m_video->captures.clear();
            m_video->wanted = 1;
            if (!QTest::qWaitFor(
                    [&] {
                        m_video->update();
                        return m_video->wanted <= 0;
                    },
                    5000))
                continue;
            last = m_video->captures.last().image;
            if (ready(last))
                return last;
        }
        return last;
    }

    // Pause and resume, then the end: the pair must neither hold the engine back nor keep it
    // from ending (it stays open on its last picture).
    static void playsToItsEnd(PlaybackModel *playback)
    {
        QSignalSpy ended(playback, &PlaybackModel::endReached);
        playback->pause();
        QVERIFY(QTest::qWaitFor([&] { return playback->isPaused(); }, kEventWaitMs));
        playback->resume();
        QVERIFY(QTest::qWaitFor([&] { return playback->isPlaying(); }, kEventWaitMs));
        QVERIFY(ended.wait(kEventWaitMs));
        QVERIFY(playback->atEnd());
    }

    static QRgb at(const QImage &image, double x, double y)
    {
        return image.pixel(std::min(int(x * image.width()), image.width() - 1),
                           std::min(int(y * image.height()), image.height() - 1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clips = makeTwoViewClips(m_dir.path(), 3);
        if (!m_clips.skipReason.isEmpty())
            QSKIP(qPrintable(m_clips.skipReason));
        QVERIFY2(m_clips.error.isEmpty(), qPrintable(m_clips.error));
    }

    void init()
    {
        clearSettings();
        // What the last test chose for a file must not choose for it here.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
                      "/file-memory.json");
    }
    void cleanup()
    {
        m_window.reset();
        m_video.reset();
    }

    // On an engine that decodes only the base view (Debian 12's FFmpeg 5.1), every container
    // and a damaged second view play the first view whole, in 2D, with the sentence; a user of
    // shutter glasses is not switched to a shutter mode for it. On an engine of both views the
    // damaged file does so with its own sentence.
    void baseViewIn2DWithItsSentence_data()
    {
        QTest::addColumn<QString>("file");
        // The problem said on an engine of both views; None: the file plays in 3D there.
        QTest::addColumn<int>("problemWithViews");
        const auto None = int(TwoViewProblem::None);
        QTest::newRow("mp4 with lhvC") << "two-view-lhvc.mp4" << None;
        QTest::newRow("mp4 without lhvC") << "two-view-plain.mp4" << None;
        QTest::newRow("Matroska") << "two-view.mkv" << None;
        QTest::newRow("second view damaged")
            << "two-view-damaged.mp4" << int(TwoViewProblem::SecondViewDamaged);
    }

    void baseViewIn2DWithItsSentence()
    {
        QFETCH(QString, file);
        QFETCH(int, problemWithViews);
        storeSetting("player/3dMode", "sbs");
        createPair();
        PlaybackModel *playback = m_video->playback();
        const bool views = playback->engineDecodesViews();
        if (views && problemWithViews == int(TwoViewProblem::None))
            QSKIP("this engine shows both views of this file");
        FileStereo *stereo = m_window->findChild<FileStereo *>();
        QVERIFY(stereo);
        QSignalSpy decided(stereo, &FileStereo::decided);
        QSignalSpy said(m_window->playerCommands(), &PlayerCommands::announced);
        QSignalSpy paired(stereo, &FileStereo::viewsPaired);
        m_window->openMedia(m_clips.path(file));
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(paired.count(), 0);
        QCOMPARE(layoutShown(), QString("two views, 2D"));
        QCOMPARE(shownMode(), QString("OFF"));
        QCOMPARE(m_video->stereoMode(), 0);
        const QString sentence = twoViewProblemText(views ? TwoViewProblem(problemWithViews)
                                                          : TwoViewProblem::EngineBaseOnly);
        QVERIFY(QTest::qWaitFor(
            [&] {
                for (const QList<QVariant> &args : said)
                    if (args.at(0).toString() == sentence)
                        return true;
                return false;
            },
            kEventWaitMs));
        // One sentence, not the mode's announcement beside it.
        QCOMPARE(said.count(), 1);
        // The first view fills the window: red on both sides, no green eye anywhere.
        const QImage picture = pictureWhen([](const QImage &image) {
            return near(at(image, 0.25, 0.25), kRed) && near(at(image, 0.75, 0.25), kRed);
        });
        QVERIFY2(near(at(picture, 0.25, 0.25), kRed) && near(at(picture, 0.75, 0.25), kRed) &&
                     near(at(picture, 0.75, 0.75), kRed),
                 "the base view (red) does not fill the window");
    }

    // On an engine that decodes both views: the pair side by side, each eye its own colour in
    // the shutter mode, both mixed in red-cyan; a seek in the lhvC file lands with both views
    // of one instant; in the others the picture falls back to the base view in 2D, never two
    // pictures of the left view, and comes back in 3D from the start.
    void bothViews_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("seekKeepsViews");
        QTest::newRow("mp4 with lhvC") << "two-view-lhvc.mp4" << true;
        QTest::newRow("mp4 without lhvC") << "two-view-plain.mp4" << false;
        QTest::newRow("Matroska") << "two-view.mkv" << false;
    }

    void bothViews()
    {
        QFETCH(QString, file);
        QFETCH(bool, seekKeepsViews);
        storeSetting("player/3dMode", "sbs");
        createPair();
        PlaybackModel *playback = m_video->playback();
        if (!playback->engineDecodesViews())
            QSKIP("this engine decodes the base view only");
        FileStereo *stereo = m_window->findChild<FileStereo *>();
        QSignalSpy decided(stereo, &FileStereo::decided);
        QSignalSpy said(m_window->playerCommands(), &PlayerCommands::announced);
        m_window->openMedia(m_clips.path(file));
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(layoutShown(), QString("two views"));
        QCOMPARE(shownMode(), QString("SBS"));
        // Shutter glasses: one eye a refresh, each its own colour.
        m_video->captures.clear();
        m_video->wanted = 0;
        QVERIFY(QTest::qWaitFor(
            [&] {
                if (m_video->wanted <= 0 && m_video->captures.size() >= 2) {
                    const Capture &a = m_video->captures.at(m_video->captures.size() - 2);
                    const Capture &b = m_video->captures.last();
                    const QRgb ca = at(a.image, 0.5, 0.25), cb = at(b.image, 0.5, 0.25);
                    const QRgb left = a.eye == 0 ? ca : cb, right = a.eye == 0 ? cb : ca;
                    if (a.eye != b.eye && near(left, kRed) && near(right, kGreen))
                        return true;
                }
                if (m_video->wanted <= 0) {
                    m_video->captures.clear();
                    m_video->wanted = 2;
                }
                m_video->update();
                return false;
            },
            kEventWaitMs));
        // Red-cyan: red from the left view, green and blue from the right one.
        m_window->playerCommands()->perform(PlayerAction::SetStereoMode, CommandSource::Selector,
                                            3);
        QImage mixed =
            pictureWhen([](const QImage &image) { return near(at(image, 0.5, 0.25), kYellow); });
        QVERIFY2(near(at(mixed, 0.5, 0.25), kYellow), "red-cyan does not mix the two views");

        // The TV's full side-by-side output shows both eyes at once: the square at the same
        // place in both is the same instant.
        m_window->playerCommands()->perform(PlayerAction::SetStereoMode, CommandSource::Selector,
                                            kTvSideBySideFullMode);
        QSignalSpy seeked(playback, &PlaybackModel::seeked);
        playback->seekTo(1.2);
        QVERIFY(seeked.wait(kEventWaitMs));
        if (seekKeepsViews) {
            QCOMPARE(layoutShown(), QString("two views"));
            // The pair is letterboxed in the window: its middle row runs through the square.
            const auto squares = [](const QImage &image) {
                const int y = image.height() / 2;
                const int w = image.width() / 2;
                return std::make_pair(squareIn(image, 0, w, y), squareIn(image, w, 2 * w, y));
            };
            const QImage pair = pictureWhen([&](const QImage &image) {
                return near(at(image, 0.25, 0.4), kRed) && near(at(image, 0.75, 0.4), kGreen) &&
                       squares(image).first >= 0;
            });
            if (qEnvironmentVariableIsSet("TV_TEST_SHOTS"))
                pair.save(qEnvironmentVariable("TV_TEST_SHOTS") + "/two-view-seek.png");
            QVERIFY2(near(at(pair, 0.25, 0.4), kRed) && near(at(pair, 0.75, 0.4), kGreen),
                     "the pair after the seek is not red beside green");
            const auto [left, right] = squares(pair);
            QVERIFY(left >= 0);
            QVERIFY2(std::abs(left - right) <= 2,
                     qPrintable(QString("the views after the seek are of two instants: the "
                                        "square at %1 and %2")
                                    .arg(left)
                                    .arg(right)));
            playsToItsEnd(playback);
            return;
        }
        // The second view is gone: the base view alone, whole, in 2D, and the sentence.
        QCOMPARE(layoutShown(), QString("two views, 2D"));
        QVERIFY(said.count() >= 1);
        QVERIFY(said.last().at(0).toString().contains("shown in 2D"));
        const QImage flat = pictureWhen([](const QImage &image) {
            return near(at(image, 0.25, 0.4), kRed) && near(at(image, 0.75, 0.4), kRed);
        });
        QVERIFY2(near(at(flat, 0.25, 0.4), kRed) && near(at(flat, 0.75, 0.4), kRed),
                 "after the seek the picture is not the base view alone");
        // From the start both views come again.
        playback->seekTo(0.0);
        QVERIFY(seeked.wait(kEventWaitMs));
        QCOMPARE(layoutShown(), QString("two views"));
        const QImage again = pictureWhen([](const QImage &image) {
            return near(at(image, 0.25, 0.4), kRed) && near(at(image, 0.75, 0.4), kGreen);
        });
        QVERIFY2(near(at(again, 0.25, 0.4), kRed) && near(at(again, 0.75, 0.4), kGreen),
                 "from the start the pair does not come back");
        playsToItsEnd(playback);
    }

    // A second view that stops while the file plays (damaged from its second second on, or
    // gone from there): the picture falls back to the base view in 2D with a sentence and the
    // file plays to its end; never a frozen picture, never a stale view beside a new one.
    void secondViewLostWhilePlaying_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("damaged from 1 s") << "two-view-damaged-late.mp4";
        QTest::newRow("gone from 1 s") << "two-view-cut.mp4";
    }

    void secondViewLostWhilePlaying()
    {
        QFETCH(QString, file);
        storeSetting("player/3dMode", "sbs");
        createPair();
        PlaybackModel *playback = m_video->playback();
        if (!playback->engineDecodesViews())
            QSKIP("this engine decodes the base view only");
        FileStereo *stereo = m_window->findChild<FileStereo *>();
        QSignalSpy decided(stereo, &FileStereo::decided);
        QSignalSpy said(m_window->playerCommands(), &PlayerCommands::announced);
        QSignalSpy ended(playback, &PlaybackModel::endReached);
        m_window->openMedia(m_clips.path(file));
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(layoutShown(), QString("two views"));
        QVERIFY(ended.wait(kEventWaitMs));
        // The whole file, not up to where its second view stopped.
        QVERIFY2(playback->position() > 2.5, qPrintable(QString::number(playback->position())));
        QCOMPARE(layoutShown(), QString("two views, 2D"));
        QVERIFY(said.count() >= 1);
        QVERIFY(said.last().at(0).toString().contains("shown in 2D"));
        m_window->playerCommands()->perform(PlayerAction::SetStereoMode, CommandSource::Selector,
                                            kTvSideBySideFullMode);
        const QImage flat = pictureWhen([](const QImage &image) {
            return near(at(image, 0.25, 0.4), kRed) && near(at(image, 0.75, 0.4), kRed);
        });
        QVERIFY2(near(at(flat, 0.25, 0.4), kRed) && near(at(flat, 0.75, 0.4), kRed),
                 "at the end the picture is not the base view alone");
    }

    // The file's layout and the user's choices for it are remembered like any file's: a mode
    // chosen for it comes back when it opens again.
    void rememberedPerFile()
    {
        createPair();
        const QString label = m_video->playback()->engineDecodesViews() ? QString("two views")
                                                                        : QString("two views, 2D");
        FileStereo *stereo = m_window->findChild<FileStereo *>();
        QSignalSpy decided(stereo, &FileStereo::decided);
        m_window->openMedia(m_clips.path("two-view-lhvc.mp4"));
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(shownMode(), QString("OFF"));
        m_window->playerCommands()->perform(PlayerAction::SetStereoMode, CommandSource::Selector,
                                            3);
        QCOMPARE(m_video->stereoMode(), 3);
        m_window->openMedia(m_clips.path("side-by-side.mp4"));
        QVERIFY(decided.wait(kEventWaitMs));
        m_window->openMedia(m_clips.path("two-view-lhvc.mp4"));
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(m_video->stereoMode(), 3);
        QCOMPARE(layoutShown(), label);
    }
};

TV_UI_TEST_MAIN(TstTwoViewFiles, useCoreProfileDefaults())
#include "tst_two_view_files.moc"
