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
#include "two_view_clips.h"
#include "wait_limits.h"

#include <QLabel>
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

    static QRgb at(const QImage &image, double x, double y)
    {
        return image.pixel(std::min(int(x * image.width()), image.width() - 1),
                           std::min(int(y * image.height()), image.height() - 1));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_clips = makeTwoViewClips(m_dir.path(), 2);
        if (!m_clips.skipReason.isEmpty())
            QSKIP(qPrintable(m_clips.skipReason));
        QVERIFY2(m_clips.error.isEmpty(), qPrintable(m_clips.error));
    }

    void init() { clearSettings(); }
    void cleanup()
    {
        m_window.reset();
        m_video.reset();
    }

    // On an engine that decodes only the base view (Debian 12's FFmpeg 5.1), every container
    // and a damaged second view play the first view whole, in 2D, with the sentence; a user of
    // shutter glasses is not switched to a shutter mode for it.
    void baseViewIn2DWithItsSentence_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("mp4 with lhvC") << "two-view-lhvc.mp4";
        QTest::newRow("mp4 without lhvC") << "two-view-plain.mp4";
        QTest::newRow("Matroska") << "two-view.mkv";
        QTest::newRow("second view damaged") << "two-view-damaged.mp4";
    }

    void baseViewIn2DWithItsSentence()
    {
        QFETCH(QString, file);
        storeSetting("player/3dMode", "sbs");
        createPair();
        PlaybackModel *playback = m_video->playback();
        if (playback->engineDecodesViews())
            QSKIP("this engine decodes both views");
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
        const QString sentence = twoViewProblemText(TwoViewProblem::EngineBaseOnly);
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

    // The file's layout and the user's choices for it are remembered like any file's: a mode
    // chosen for it comes back when it opens again.
    void rememberedPerFile()
    {
        createPair();
        if (m_video->playback()->engineDecodesViews())
            QSKIP("this engine decodes both views");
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
        QCOMPARE(layoutShown(), QString("two views, 2D"));
    }
};

TV_UI_TEST_MAIN(TstTwoViewFiles, useCoreProfileDefaults())
#include "tst_two_view_files.moc"
