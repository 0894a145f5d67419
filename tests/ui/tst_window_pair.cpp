#include "control_widgets.h"
#include "generated_clip.h"
#include "gl_test_format.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "settings_home.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "wait_limits.h"
#include "window_pairing.h"

#include <QDir>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// The two windows as one pair on an X server (no window manager), with the real engine playing
// a generated 60 s clip: keys over either window, the URL field's exceptions, full screen by
// double click and Escape, dragging by the handle, placement at start, saving at close, and the
// seek bar.
class TstWindowPair : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstStartPlacement();
    void closeStoresAndNextStartRestores();
    void closingTheVideoWindowEndsBoth();
    void keysOverEitherWindow_data();
    void keysOverEitherWindow();
    void urlFieldKeepsItsKeys();
    void keysWithNothingLoaded();
    void doubleClickAndEscapeSwitchFullScreen();
    void escapeOnWindowedVideoBringsControlForward();
    void dragHandleMovesBothWindows();
    void activationBringsThePartnerBack();
    void seekBarFollowsPlaybackAndSeeksOnRelease();
    void videoWindowDestroyedFirst();

private:
    void createPair();
    QPoint videoPos() const { return m_video->QWindow::position(); }
    QPoint dockedVideoPos() const
    {
        return QPoint(m_window->x(), m_window->y() - m_video->height() - 8);
    }
    bool openClip(bool pausedAt30 = true);
    bool activateControl();
    bool activateVideo();

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clip;
    std::unique_ptr<MpvVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;
    ControlWidgets c;
    QPushButton *m_dragBtn = nullptr;
};

void TstWindowPair::initTestCase()
{
    const QString build = qEnvironmentVariable("TANDEMVUE_BUILD_DIR", QDir::tempPath());
    m_dir = std::make_unique<QTemporaryDir>(QDir(build).filePath("pair-clips-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_clip = m_dir->filePath("sixty.mkv");
    QString error;
    QVERIFY2(makeClip(m_clip, "color=c=0x336699:s=64x36:r=5:d=60[v]", &error), qPrintable(error));
}

void TstWindowPair::init()
{
    clearSettings();
    createPair();
}

void TstWindowPair::cleanup()
{
    // The control window first, as the program does: it points at the video window.
    m_window.reset();
    m_video.reset();
    c = ControlWidgets();
}

void TstWindowPair::createPair()
{
    m_video = std::make_unique<StandaloneVideoWindow>();
    m_video->setPosition(40, 40);
    QVERIFY(showAndWaitForGl(*m_video));

    // As start-up does: sized to the video window, placed under it, shown; the pair's own
    // placement follows 10 ms later.
    m_window = std::make_unique<MainWindow>(m_video.get());
    c = ControlWidgets::of(*m_window);
    m_dragBtn = m_window->findChild<QPushButton *>("dragBtn");
    QVERIFY(m_dragBtn);
    m_window->resize(320, m_window->sizeHint().height());
    m_window->move(40, 40 + 180 + 8);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    // The placement moves the control window off the spot start-up chose.
    QTRY_VERIFY(m_window->pos() != QPoint(40, 228));
}

bool TstWindowPair::openClip(bool pausedAt30)
{
    m_window->openMedia(m_clip);
    if (!QTest::qWaitFor(
            [this] {
                return m_video->playback()->mediaLoaded() && m_video->playback()->duration() > 59;
            },
            kEventWaitMs))
        return false;
    if (!pausedAt30)
        return true;
    m_video->playback()->pause();
    m_video->playback()->seekTo(30);
    const bool ok = QTest::qWaitFor(
        [this] {
            return m_video->playback()->isPaused() &&
                   qAbs(m_video->playback()->position() - 30) < 0.25 &&
                   c.timeLabel->text() == "00:30";
        },
        kEventWaitMs);
    if (!ok)
        qWarning("clip not at 00:30: paused %d position %f label %s",
                 m_video->playback()->isPaused(), m_video->playback()->position(),
                 qPrintable(c.timeLabel->text()));
    return ok;
}

bool TstWindowPair::activateControl()
{
    m_window->activateWindow();
    m_window->setFocus();
    return QTest::qWaitFor([this] { return m_window->isActiveWindow() && m_window->hasFocus(); },
                           kEventWaitMs);
}

bool TstWindowPair::activateVideo()
{
    m_video->requestActivate();
    return QTest::qWaitFor([this] { return m_video->isActive(); }, kEventWaitMs);
}

// ---- Placement and saving -------------------------------------------------------------------

void TstWindowPair::firstStartPlacement()
{
    const QRect area = m_window->screen()->availableGeometry();
    const QPoint control(area.center().x() - m_window->width() / 2,
                         area.bottom() - m_window->height() - 30);
    QTRY_COMPARE(m_window->pos(), control);
    // The picture (320 by 180 before) grows to the control window's least width, shape kept.
    QTRY_COMPARE(m_video->width(), m_window->width());
    QCOMPARE(m_video->height(), int(std::lround(180.0 * m_video->width() / 320)));
    QTRY_COMPARE(videoPos(), QPoint(control.x(), control.y() - m_video->height() - 8));
    QVERIFY(!storedSettingExists("window/uiPos"));
}

void TstWindowPair::closeStoresAndNextStartRestores()
{
    // The control window follows wherever the video window goes.
    m_video->setPosition(210, 90);
    QTRY_COMPARE(videoPos(), QPoint(210, 90));
    const QSize video = m_video->size();
    QTRY_COMPARE(m_window->pos(), QPoint(210, 90 + video.height() + 8));

    QVERIFY(m_window->close());
    QTRY_VERIFY(!m_video->isVisible());
    QCOMPARE(storedSetting("window/pair/video").toRect(), QRect(QPoint(210, 90), video));
    QCOMPARE(storedSetting("window/pair/screen").toString(), m_video->screen()->name());
    QVERIFY(!storedSettingExists("window/geometry"));

    cleanup();
    createPair();
    QTRY_COMPARE(videoPos(), QPoint(210, 90));
    QTRY_COMPARE(m_window->pos(), QPoint(210, 90 + video.height() + 8));

    // Stored far off-screen (another monitor since unplugged), or nonsense: the default place.
    const QRect area = m_window->screen()->availableGeometry();
    const QPoint firstPlace(area.center().x() - m_window->width() / 2,
                            area.bottom() - m_window->height() - 30);
    for (const QRect &stored : {QRect(-9000, 50000, 320, 180), QRect(100, 100, -50, 90000)}) {
        storeSetting("window/pair/video", stored);
        storeSetting("window/uiPos", QPoint(-9000, 50000));
        cleanup();
        createPair();
        QTRY_COMPARE(m_window->pos(), firstPlace);
        QTRY_COMPARE(videoPos(), dockedVideoPos());
    }
}

void TstWindowPair::closingTheVideoWindowEndsBoth()
{
    m_window->move(300, 600);
    QTRY_COMPARE(m_window->pos(), QPoint(300, 600));
    m_video->close();
    QTRY_VERIFY(!m_window->isVisible());
    QCOMPARE(storedSetting("window/uiPos").toPoint(), QPoint(300, 600));
}

// ---- Keys -----------------------------------------------------------------------------------

void TstWindowPair::keysOverEitherWindow_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("volumeBefore");
    QTest::addColumn<QString>("time");
    QTest::addColumn<int>("volume");
    QTest::addColumn<bool>("playing");
    for (const char *target : {"video", "control"}) {
        const QString t = QString::fromLatin1(target);
        QTest::newRow(qPrintable(t + " Left"))
            << t << int(Qt::Key_Left) << 50 << "00:20" << 50 << false;
        QTest::newRow(qPrintable(t + " Right"))
            << t << int(Qt::Key_Right) << 50 << "00:40" << 50 << false;
        QTest::newRow(qPrintable(t + " Up"))
            << t << int(Qt::Key_Up) << 50 << "00:30" << 60 << false;
        QTest::newRow(qPrintable(t + " Down"))
            << t << int(Qt::Key_Down) << 50 << "00:30" << 40 << false;
        QTest::newRow(qPrintable(t + " Space"))
            << t << int(Qt::Key_Space) << 50 << "00:30" << 50 << true;
        QTest::newRow(qPrintable(t + " Escape windowed"))
            << t << int(Qt::Key_Escape) << 50 << "00:30" << 50 << false;
    }
    QTest::newRow("control Up at 95")
        << "control" << int(Qt::Key_Up) << 95 << "00:30" << 100 << false;
    QTest::newRow("video Down at 5") << "video" << int(Qt::Key_Down) << 5 << "00:30" << 0 << false;
    // The filter watches the status line and the drag handle too.
    QTest::newRow("status line Right")
        << "status" << int(Qt::Key_Right) << 50 << "00:40" << 50 << false;
    QTest::newRow("drag handle Space")
        << "drag" << int(Qt::Key_Space) << 50 << "00:30" << 50 << true;
}

void TstWindowPair::keysOverEitherWindow()
{
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(int, volumeBefore);
    QFETCH(QString, time);
    QFETCH(int, volume);
    QFETCH(bool, playing);
    QVERIFY(openClip());
    c.volumeSlider->setValue(volumeBefore);
    if (target == "video") {
        QVERIFY(activateVideo());
        QTest::keyClick(m_video.get(), Qt::Key(key));
    } else {
        QVERIFY(activateControl());
        QWidget *receiver = target == "status" ? static_cast<QWidget *>(c.statusLabel)
                            : target == "drag" ? static_cast<QWidget *>(m_dragBtn)
                                               : m_window.get();
        QTest::keyClick(receiver, Qt::Key(key));
    }
    // The seek step shows its target at once; the engine gets there a little later.
    QCOMPARE(c.timeLabel->text(), time);
    const double seconds = time.mid(3).toInt();
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_video->playback()->position() - seconds) < 0.3 || playing,
                             kEventWaitMs);
    QCOMPARE(c.volumeSlider->value(), volume);
    QTRY_COMPARE_WITH_TIMEOUT(!m_video->playback()->isPaused(), playing, kEventWaitMs);
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isVisible());
}

void TstWindowPair::urlFieldKeepsItsKeys()
{
    QVERIFY(openClip());
    QVERIFY(activateControl());
    c.urlEdit->clear();
    c.urlEdit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(c.urlEdit));

    QTest::keyClicks(c.urlEdit, "ab");
    QTest::keyClick(c.urlEdit, Qt::Key_Space);
    QTest::keyClick(c.urlEdit, Qt::Key_Left);
    QTest::keyClick(c.urlEdit, Qt::Key_Left);
    QTest::keyClick(c.urlEdit, Qt::Key_Right);
    QTest::keyClick(c.urlEdit, Qt::Key_C);
    QCOMPARE(c.urlEdit->text(), QString("abc "));
    // Up and Down are not the field's: they still reach the volume.
    QTest::keyClick(c.urlEdit, Qt::Key_Up);
    QCOMPARE(c.volumeSlider->value(), 60);
    QTest::keyClick(c.urlEdit, Qt::Key_Down);
    QTest::keyClick(c.urlEdit, Qt::Key_Down);
    QCOMPARE(c.volumeSlider->value(), 40);

    // Nothing sought, nothing paused or resumed, still windowed.
    QTest::qWait(300);
    QCOMPARE(c.timeLabel->text(), QString("00:30"));
    QVERIFY(qAbs(m_video->playback()->position() - 30) < 0.25);
    QVERIFY(m_video->playback()->isPaused());
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));

    // Escape leaves the field: the keys belong to playback again, the text stays (cleaned, as
    // whenever editing finishes).
    QTest::keyClick(c.urlEdit, Qt::Key_Escape);
    QVERIFY(!c.urlEdit->hasFocus());
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QCOMPARE(c.urlEdit->text(), QString("abc"));
    c.urlEdit->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(c.urlEdit));

    // A key the field leaves to the window (here sent to it straight) skips the filter while the
    // field has the focus: the window's own handler seeks, the same seek as the filter's, and
    // the labels show its target at once.
    QTest::keyClick(m_window.get(), Qt::Key_Left);
    QCOMPARE(c.timeLabel->text(), QString("00:20"));
    QTRY_VERIFY(qAbs(m_video->playback()->position() - 20) < 0.25);
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTRY_VERIFY(!m_video->playback()->isPaused());
    QCOMPARE(c.urlEdit->text(), QString("abc"));
}

void TstWindowPair::keysWithNothingLoaded()
{
    QVERIFY(activateControl());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Space})
        QTest::keyClick(m_window.get(), key);
    QVERIFY(activateVideo());
    for (Qt::Key key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Space})
        QTest::keyClick(m_video.get(), key);
    const QPoint middle = c.progressSlider->rect().center();
    QTest::mouseClick(c.progressSlider, Qt::LeftButton, {}, middle);
    QTest::qWait(600); // one progress tick
    QCOMPARE(c.timeLabel->text(), QString("00:00"));
    QCOMPARE(c.durationLabel->text(), QString("00:00"));
    QVERIFY(!c.progressSlider->isEnabled());
    QCOMPARE(c.progressSlider->value(), 0);
    QVERIFY(!m_video->playback()->mediaLoaded());
}

// ---- Full screen ----------------------------------------------------------------------------

void TstWindowPair::doubleClickAndEscapeSwitchFullScreen()
{
    QVERIFY(openClip());
    const QPoint picture(160, 90);
    QTest::mouseDClick(m_video.get(), Qt::LeftButton, {}, picture);
    QTRY_VERIFY(m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isHidden());

    QTest::mouseDClick(m_video.get(), Qt::LeftButton, {}, picture);
    QTRY_VERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(m_window->hasFocus());

    // Escape on the full-screen video window: back to the pair, control window focused.
    QTest::mouseDClick(m_video.get(), Qt::LeftButton, {}, picture);
    QTRY_VERIFY(m_window->isHidden());
    QVERIFY(activateVideo());
    QTest::keyClick(m_video.get(), Qt::Key_Escape);
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(m_window->hasFocus());
}

void TstWindowPair::escapeOnWindowedVideoBringsControlForward()
{
    QVERIFY(activateVideo());
    QVERIFY(!m_window->isActiveWindow());
    QTest::keyClick(m_video.get(), Qt::Key_Escape);
    QTRY_VERIFY(m_window->isActiveWindow());
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
}

// ---- Dragging and raising -------------------------------------------------------------------

void TstWindowPair::dragHandleMovesBothWindows()
{
    // The video window elsewhere first: a drag docks it again above the control window.
    m_video->setPosition(700, 30);
    QTRY_COMPARE(videoPos(), QPoint(700, 30));
    // The control window follows on a later turn: the drag starts from where it ends up.
    QTRY_COMPARE(m_window->pos(), QPoint(700, 30 + m_video->height() + 8));
    const QPoint start = m_window->pos();
    const QPoint grip = m_dragBtn->rect().center();

    QTest::mousePress(m_dragBtn, Qt::RightButton, {}, grip);
    QTest::mouseMove(m_dragBtn, grip + QPoint(50, 50));
    QTest::mouseRelease(m_dragBtn, Qt::RightButton, {}, grip + QPoint(50, 50));
    QTest::qWait(100);
    QCOMPARE(m_window->pos(), start);
    QCOMPARE(videoPos(), QPoint(700, 30));
    QCOMPARE(m_dragBtn->cursor().shape(), Qt::OpenHandCursor);

    QTest::mousePress(m_dragBtn, Qt::LeftButton, {}, grip);
    QCOMPARE(m_dragBtn->cursor().shape(), Qt::ClosedHandCursor);
    QCOMPARE(QWidget::mouseGrabber(), static_cast<QWidget *>(m_dragBtn));
    QTest::mouseMove(m_dragBtn, grip + QPoint(-60, -40));
    QTRY_COMPARE(m_window->pos(), start + QPoint(-60, -40));
    QTRY_COMPARE(videoPos(), dockedVideoPos());
    QTest::mouseRelease(m_dragBtn, Qt::LeftButton, {}, m_dragBtn->rect().center());
    QCOMPARE(m_dragBtn->cursor().shape(), Qt::OpenHandCursor);
    QVERIFY(!QWidget::mouseGrabber());
    QCOMPARE(m_window->pos(), start + QPoint(-60, -40));
}

void TstWindowPair::activationBringsThePartnerBack()
{
    QVERIFY(activateVideo());
    m_video->setWindowStates(Qt::WindowMinimized);
    QVERIFY(activateControl());
    QTRY_COMPARE(m_video->windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(m_video->isVisible());

    m_window->showMinimized();
    QVERIFY(activateVideo());
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isVisible());
    QTRY_VERIFY(!m_window->windowPairing()->raisingPartner());
}

// ---- Progress display -----------------------------------------------------------------------

void TstWindowPair::seekBarFollowsPlaybackAndSeeksOnRelease()
{
    QVERIFY(!c.progressSlider->isEnabled());
    // A wide pair, so that a quarter of the bar is many values.
    m_video->resize(900, 180);
    QTRY_COMPARE(m_window->width(), 900);
    QVERIFY(openClip());
    QTRY_VERIFY(c.progressSlider->isEnabled());
    QCOMPARE(c.durationLabel->text(), QString("01:00"));
    QTRY_COMPARE(c.progressSlider->value(), 500);

    // Held down, the bar stays where the user put it while playback moves on.
    // The seek lands before the bar is pressed: the labels still show 00:30 until the next tick.
    m_video->playback()->seekTo(10);
    QTRY_VERIFY(m_video->playback()->position() < 15);
    m_video->playback()->togglePause();
    QTRY_VERIFY(!m_video->playback()->isPaused());
    const int x = c.progressSlider->width() * 3 / 4;
    QTest::mousePress(c.progressSlider, Qt::LeftButton, {}, QPoint(x, 5));
    const int held = c.progressSlider->value();
    QVERIFY(qAbs(held - 750) < 40);
    QTRY_VERIFY_WITH_TIMEOUT(c.timeLabel->text() >= QString("00:12") &&
                                 c.timeLabel->text() < QString("00:20"),
                             kEventWaitMs);
    QCOMPARE(c.progressSlider->value(), held);
    QVERIFY(m_video->playback()->position() < 20);

    QTest::mouseRelease(c.progressSlider, Qt::LeftButton, {}, QPoint(x, 5));
    const double target = held / 1000.0 * 60;
    QTRY_VERIFY(qAbs(m_video->playback()->position() - target) < 1.5);
    QTRY_VERIFY(qAbs(c.progressSlider->value() - held) < 40);
}

void TstWindowPair::videoWindowDestroyedFirst()
{
    m_video.reset();
    QVERIFY(m_window->isVisible());
    QTest::keyClick(m_window.get(), Qt::Key_Space);
    QTest::keyClick(m_window.get(), Qt::Key_Right);
    QTest::qWait(600);
    QCOMPARE(c.timeLabel->text(), QString("00:00"));
    QVERIFY(m_window->close());
    QVERIFY(storedSettingExists("window/uiPos"));
    QVERIFY(!storedSettingExists("window/videoPos"));
}

TV_UI_TEST_MAIN(TstWindowPair, useCoreProfileDefaults())
#include "tst_window_pair.moc"
