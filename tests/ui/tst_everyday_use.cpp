/*
 * Drives a control window and a video window together with simulated keys, clicks and wheel turns,
 * then checks what the widgets, the overlay and the engine report. The clip is generated once for
 * the run, while each test and data row gets a newly built pair of windows on cleared settings.
 * Tests that need playback first bring the clip to a known state, paused at 30 s, and work out
 * their expected values from there. What the windows answer themselves is mostly compared right
 * after the input; what the engine or the window system does later is polled with a time limit.
 */
#include "control_widgets.h"
#include "generated_clip.h"
#include "gl_test_format.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "overlay_message.h"
#include "settings_home.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_controller.h"
#include "wait_limits.h"

#include <QAbstractItemView>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QToolTip>
#include <QWheelEvent>
#include <QtTest>

#include <cmath>
#include <memory>

// Everyday use of the pair with the real engine on a generated 60 s clip: keys after a click on
// any control, F, M and the wheel, overlay feedback, a missing file, a failed open, the tips and
// the looks.
class TstEverydayUse : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() and cleanup() around every test function, and around every row of a
    // data-driven one.
    void init();
    void cleanup();

    void keysReachThePlayerFromTheStart();
    void keysActOnPlaybackAfterAClick_data();
    void keysActOnPlaybackAfterAClick();
    void lettersStayWithTheUrlField();
    void fullScreenAndMuteKeys();
    void wheelSetsTheVolume();
    void seekFeedback();
    void missingFileIsReported_data();
    void missingFileIsReported();
    void failedOpenResetsTheTimes();
    void tips();
    void titlesAndArrowsAreVisible();
    void idleHintUntilSomethingLoads();

private:
    bool openClipPausedAt30();
    // Gives an empty string while the overlay or its label does not exist yet, so a test can check
    // for "no message" without looking at pointers.
    QString overlayText() const
    {
        return m_video->overlay() && m_video->overlay()->label()
                   ? m_video->overlay()->label()->text()
                   : QString();
    }
    void wheel(QObject *target, int delta);
    bool activateControl();

    // Held by pointer because its path is only known in initTestCase(). Destroying it deletes the
    // folder with the clips.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clip;
    // Declared before m_window, which is given a plain pointer to it: members are destroyed in
    // reverse order, so the control window goes first here too.
    std::unique_ptr<MpvVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;
    // Pointers to widgets inside m_window, usable only between init() and cleanup().
    ControlWidgets c;
};

void TstEverydayUse::initTestCase()
{
    const QString build = qEnvironmentVariable("TANDEMVUE_BUILD_DIR", QDir::tempPath());
    m_dir = std::make_unique<QTemporaryDir>(QDir(build).filePath("everyday-clips-XXXXXX"));
    QVERIFY(m_dir->isValid());
    m_clip = m_dir->filePath("sixty.mkv");
    QString error;
    QVERIFY2(makeClip(m_clip, "color=c=0x336699:s=64x36:r=5:d=60[v]", &error), qPrintable(error));
}

// The video window has to exist and have its GL context before the control window is built on it.
// The widget pointers in c are looked up anew each time, since they belong to this test's window.
void TstEverydayUse::init()
{
    clearSettings();
    m_video = std::make_unique<StandaloneVideoWindow>();
    m_video->setPosition(40, 40);
    QVERIFY(showAndWaitForGl(*m_video));
    m_window = std::make_unique<MainWindow>(m_video.get());
    c = ControlWidgets::of(*m_window);
    m_window->resize(640, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
}

// The control window goes before the video window it points to. Clearing c afterwards leaves no
// pointers to deleted widgets.
void TstEverydayUse::cleanup()
{
    m_window.reset();
    m_video.reset();
    c = ControlWidgets();
}

// Returns false when a wait runs out, so callers wrap it in QVERIFY. The seek is sent only once
// the duration is known, and the last wait also covers the time label: a test then starts with the
// engine and the control window agreeing on 00:30.
bool TstEverydayUse::openClipPausedAt30()
{
    m_window->openMedia(m_clip);
    if (!QTest::qWaitFor(
            [this] {
                return m_video->playback()->mediaLoaded() && m_video->playback()->duration() > 59;
            },
            kEventWaitMs))
        return false;
    m_video->playback()->pause();
    m_video->playback()->seekTo(30);
    return QTest::qWaitFor(
        [this] {
            return m_video->playback()->isPaused() &&
                   qAbs(m_video->playback()->position() - 30) < 0.25 &&
                   c.timeLabel->text() == "00:30";
        },
        kEventWaitMs);
}

// Activation is granted by the window system some time after the request, and widgets get keyboard
// focus only in an active window, so tests that depend on focus wait for it here.
bool TstEverydayUse::activateControl()
{
    m_window->activateWindow();
    return QTest::qWaitFor([this] { return m_window->isActiveWindow(); }, kEventWaitMs);
}

// Sends a wheel turn straight to the target; 120 is one notch, positive away from the user.
// sendEvent() returns after the event is handled, so callers can compare the volume on the next
// line.
void TstEverydayUse::wheel(QObject *target, int delta)
{
    QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(target, &event);
}

// ---- Keys -----------------------------------------------------------------------------------

void TstEverydayUse::keysReachThePlayerFromTheStart()
{
    QVERIFY(openClipPausedAt30());
    QVERIFY(activateControl());
    // Not the URL field: Space must not type a space into it.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_window.get()));
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Space);
    QTRY_VERIFY(!m_video->playback()->isPaused());
    // The field still holds exactly the opened path; a Space that went to it would have changed
    // the text.
    QCOMPARE(c.urlEdit->text(), m_clip);
}

// Each string is both the row's name and the key by which the test picks its widget. A name with
// no branch there leaves the widget null and fails the row.
void TstEverydayUse::keysActOnPlaybackAfterAClick_data()
{
    QTest::addColumn<QString>("control");
    for (const char *name :
         {"play", "paste", "clear", "advance next", "advance slider", "quality selector",
          "3D selector", "volume slider", "seek bar", "drag handle", "cast"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TstEverydayUse::keysActOnPlaybackAfterAClick()
{
    QFETCH(QString, control);
    QVERIFY(openClipPausedAt30());
    QVERIFY(activateControl());
    // An empty clipboard keeps the "paste" row independent of whatever was copied before the run.
    QGuiApplication::clipboard()->clear();
    // Typing first, so that a click must also take the keys from the URL field.
    c.urlEdit->setFocus();
    QTRY_VERIFY(c.urlEdit->hasFocus());

    QWidget *widget = nullptr;
    // Reads the clicked control's own value, for controls the later keys must not move. The volume
    // slider and the seek bar keep this constant 0, because Down and Right are meant to move them
    // through the player.
    std::function<int()> value = [] {
        return 0;
    };
    if (control == "play") {
        widget = c.playBtn;
    } else if (control == "paste") {
        widget = c.pasteBtn;
    } else if (control == "clear") {
        widget = c.clearBtn;
    } else if (control == "advance next") {
        widget = c.advNextBtn;
        value = [this] {
            return c.advSlider->value();
        };
    } else if (control == "advance slider") {
        widget = c.advSlider;
        value = [this] {
            return c.advSlider->value();
        };
    } else if (control == "quality selector") {
        widget = c.cbVideoQuality;
        value = [this] {
            return c.cbVideoQuality->currentIndex();
        };
    } else if (control == "3D selector") {
        widget = c.cb3dMode;
        value = [this] {
            return c.cb3dMode->currentIndex();
        };
    } else if (control == "volume slider") {
        widget = c.volumeSlider;
    } else if (control == "seek bar") {
        widget = c.progressSlider;
    } else if (control == "drag handle") {
        widget = m_window->findChild<QPushButton *>("dragBtn");
    } else if (control == "cast") {
        widget = m_window->findChild<QPushButton *>("castBtn");
        // The information dialog is modal: close it once it is up.
        QTimer::singleShot(500, this, [] {
            // The timer is set before the click: should the dialog run its own event loop,
            // mouseClick() would not return until it closes.
            if (QWidget *dialog = QApplication::activeModalWidget())
                dialog->close();
        });
    }
    QVERIFY(widget);
    QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // The list opened; it closes again as after a choice.
        QTRY_VERIFY(combo->view()->isVisible());
        combo->hidePopup();
        QTRY_VERIFY(!combo->view()->isVisible());
    }
    // A popup or a dialog may have taken the activation, so it is asked for again. The short wait
    // lets late focus changes arrive before the two checks that focus is elsewhere.
    QVERIFY(activateControl());
    QTest::qWait(200);
    QVERIFY(QApplication::focusWidget() != widget);
    QVERIFY(!c.urlEdit->hasFocus());

    // Everything is read after the click, which may itself have toggled playback, moved the
    // position or stepped the advance. The checks below are relative to these values.
    const int before = value();
    const bool paused = m_video->playback()->isPaused();
    const double position = m_video->playback()->position();
    const int volume = c.volumeSlider->value();
    QWindow *window = m_window->windowHandle();

    QTest::keyClick(window, Qt::Key_Right);
    // The tolerance of 1.5 s leaves room for a clip that is running, as it may be after the click
    // on "play".
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(m_video->playback()->position() - (position + 10)) < 1.5,
                             kEventWaitMs);
    QTest::keyClick(window, Qt::Key_Down);
    // Down takes 10 off and stops at 0: 50 becomes 40, and 4 would become 0.
    QCOMPARE(c.volumeSlider->value(), qMax(volume - 10, 0));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_COMPARE(m_video->playback()->isPaused(), !paused);
    // A slider or selector that had kept the focus would have taken Right or Down as its own step
    // and changed here.
    QCOMPARE(value(), before);
}

// F and M are player keys elsewhere. No full screen and no overlay message show that the player
// did not act on them as well as the field.
void TstEverydayUse::lettersStayWithTheUrlField()
{
    QVERIFY(activateControl());
    QTest::mouseClick(c.urlEdit, Qt::LeftButton);
    QTRY_VERIFY(c.urlEdit->hasFocus());
    QTest::keyClicks(QApplication::focusWidget(), "fm");
    QCOMPARE(c.urlEdit->text(), QString("fm"));
    QVERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(overlayText().isEmpty());
}

void TstEverydayUse::fullScreenAndMuteKeys()
{
    QVERIFY(openClipPausedAt30());
    // The slider already stands at 50, and setting the same value again emits no change. Going
    // through 40 makes sure that 50 is really sent to the engine.
    c.volumeSlider->setValue(40);
    c.volumeSlider->setValue(50);
    // The engine's volume follows the square root of the slider: 50 gives 100 * sqrt(0.5), about
    // 70.7.
    QTRY_VERIFY(qAbs(m_video->playback()->engineVolume() - 100.0 * std::sqrt(0.5)) < 0.01);
    const double audible = m_video->playback()->engineVolume();

    // The mute comes from each window in turn and is always lifted from the video window, so both
    // must share one mute state. The slider keeps its 50 while the engine is at 0.
    for (QWindow *target : {m_window->windowHandle(), static_cast<QWindow *>(m_video.get())}) {
        QTest::keyClick(target, Qt::Key_M);
        QCOMPARE(overlayText(), QString("Volume: muted"));
        QTRY_COMPARE(m_video->playback()->engineVolume(), 0.0);
        QCOMPARE(c.volumeSlider->value(), 50);
        QTest::keyClick(m_video.get(), Qt::Key_M);
        QCOMPARE(overlayText(), QString("Volume: 50"));
        QTRY_COMPARE(m_video->playback()->engineVolume(), audible);
    }
    // A change of level ends a mute.
    QTest::keyClick(m_video.get(), Qt::Key_M);
    QTest::keyClick(m_video.get(), Qt::Key_Up);
    QCOMPARE(overlayText(), QString("Volume: 60"));
    // 60 on the slider is about 77.5 in the engine, above the 70.7 measured at 50.
    QTRY_VERIFY(m_video->playback()->engineVolume() > audible);

    QTest::keyClick(m_window->windowHandle(), Qt::Key_F);
    QTRY_VERIFY(m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isHidden());
    // The control window is hidden in full screen, so the key that leaves it goes to the video
    // window.
    QTest::keyClick(m_video.get(), Qt::Key_F);
    QTRY_VERIFY(!m_video->windowStates().testFlag(Qt::WindowFullScreen));
    QVERIFY(m_window->isVisible());
}

void TstEverydayUse::wheelSetsTheVolume()
{
    QVERIFY(openClipPausedAt30());
    c.volumeSlider->setValue(50);
    wheel(m_video.get(), 120);
    // One notch is 5 points of volume, half the step of the arrow keys.
    QCOMPARE(c.volumeSlider->value(), 55);
    QCOMPARE(overlayText(), QString("Volume: 55"));
    // What the control window's labels and panel leave unused reaches the window.
    wheel(m_window.get(), -120);
    QCOMPARE(c.volumeSlider->value(), 50);
    // Over a selector the wheel is the volume's too: the stream quality stays.
    const int quality = c.cbVideoQuality->currentIndex();
    // A QComboBox would by default change its selection on a wheel turn.
    wheel(c.cbVideoQuality, -120);
    QCOMPARE(c.cbVideoQuality->currentIndex(), quality);
    QCOMPARE(c.volumeSlider->value(), 45);
    // Half notches of a fine wheel add up.
    wheel(m_video.get(), 60);
    // 60 is half a notch: the first leaves 45 as it is, and the second completes the notch and
    // gives 50.
    QCOMPARE(c.volumeSlider->value(), 45);
    wheel(m_video.get(), 60);
    QCOMPARE(c.volumeSlider->value(), 50);
    // A flood ends at the top and leaves the player responsive.
    for (int i = 0; i < 5000; ++i)
        wheel(m_video.get(), 120);
    QCOMPARE(c.volumeSlider->value(), 100);
    QCOMPARE(overlayText(), QString("Volume: 100"));
    wheel(m_video.get(), -120);
    // One notch down takes effect at once, so the thousands of turns beyond 100 were not saved up.
    QCOMPARE(c.volumeSlider->value(), 95);
}

void TstEverydayUse::seekFeedback()
{
    QVERIFY(openClipPausedAt30());
    QTest::keyClick(m_video.get(), Qt::Key_Right);
    // Compared without waiting: the overlay names the target, 30 + 10 s, before the engine has got
    // there.
    QCOMPARE(overlayText(), QString("00:40 / 01:00"));
    QTRY_VERIFY(qAbs(m_video->playback()->position() - 40) < 0.3);
    QVERIFY(m_video->overlay()->label()->isVisible());
    QTest::keyClick(m_window->windowHandle(), Qt::Key_Left);
    QCOMPARE(overlayText(), QString("00:30 / 01:00"));
    // Five steps back from 30 s would end at -20 s and are held at the start. They are sent
    // without waiting for the engine in between.
    for (int i = 0; i < 5; ++i)
        QTest::keyClick(m_video.get(), Qt::Key_Left);
    QCOMPARE(overlayText(), QString("00:00 / 01:00"));
    QTest::keyClick(m_video.get(), Qt::Key_Up);
    QCOMPARE(overlayText(), QString("Volume: 60"));
    // In a 3D mode too: the overlay is a window of its own over the picture.
    c.cb3dMode->setCurrentIndex(3);
    QTest::keyClick(m_video.get(), Qt::Key_Right);
    QCOMPARE(overlayText(), QString("00:10 / 01:00"));
}

// ---- Opening ----------------------------------------------------------------------------------

void TstEverydayUse::missingFileIsReported_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("name");
    QTest::newRow("absolute") << "/nonexistent-tv-folder/holiday clip.mkv"
                              << "holiday clip.mkv";
    QTest::newRow("quoted") << "\"/nonexistent-tv-folder/a.mp4\""
                            << "a.mp4";
    // 9991 letters and ".mkv" make 9995 characters; with "/tmp/" in front the typed path has
    // exactly 10,000.
    const QString longName = QString(9991, QLatin1Char('x')) + ".mkv";
    QTest::newRow("10,000 characters") << "/tmp/" + longName << longName;
}

void TstEverydayUse::missingFileIsReported()
{
    QFETCH(QString, typed);
    QFETCH(QString, name);
    QVERIFY(activateControl());
    c.urlEdit->setFocus();
    c.urlEdit->setText(typed);
    QTest::keyClick(c.urlEdit, Qt::Key_Return);
    QCOMPARE(c.statusLabel->fullText(), "File not found: " + name);
    // remove() changes the local copy, which is not used again. The quotes must be gone from the
    // field as well.
    QCOMPARE(c.urlEdit->text(), typed.remove('"'));
    // Gives an open started by mistake time to show itself before the two checks that nothing is
    // loading.
    QTest::qWait(300);
    QVERIFY(!m_video->playback()->mediaLoaded());
    QVERIFY(!c.busySpinner->isVisible());
}

void TstEverydayUse::failedOpenResetsTheTimes()
{
    // A good clip comes first, so that the labels and the seek bar hold values that the failure
    // has to reset.
    QVERIFY(openClipPausedAt30());
    QCOMPARE(c.durationLabel->text(), QString("01:00"));
    const QString notMedia = m_dir->filePath("notes.mkv");
    QFile file(notMedia);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Plain text under a video's extension: the file exists, so it gets past the "not found" check
    // and fails only when it is opened. It is closed first so that the text is on disk.
    file.write("these are not pictures\n");
    file.close();
    m_window->openMedia(notMedia);
    QTRY_VERIFY_WITH_TIMEOUT(c.statusLabel->fullText() ==
                                 "Cannot play notes.mkv: the file is damaged or not a video",
                             kEventWaitMs);
    // The picture says the same sentence, in the idle hint's place.
    QCOMPARE(m_video->playback()->status(), PlayerStatus::Failed);
    QCOMPARE(m_video->playback()->statusText(), c.statusLabel->fullText());
    QCOMPARE(c.timeLabel->text(), QString("00:00"));
    QCOMPARE(c.durationLabel->text(), QString("00:00"));
    QCOMPARE(c.progressSlider->value(), 0);
    QVERIFY(!c.progressSlider->isEnabled());
    QTest::qWait(700); // a progress tick does not bring the old times back
    QCOMPARE(c.durationLabel->text(), QString("00:00"));
}

// ---- Looks ----------------------------------------------------------------------------------

void TstEverydayUse::tips()
{
    QCOMPARE(c.volumeSlider->toolTip(), QString("Volume: 50"));
    QTest::keyClick(m_video.get(), Qt::Key_Up);
    QCOMPARE(c.volumeSlider->toolTip(), QString("Volume: 60"));

    QVERIFY(openClipPausedAt30());
    QTRY_VERIFY(c.progressSlider->isEnabled());
    // The file's layout arrives from the detector thread and changes the row's widths: measure
    // the slider once it has (a slow build, under the sanitizers, is still waiting here).
    const auto *layoutLabel = m_window->findChild<QLabel *>(QStringLiteral("layoutLabel"));
    QVERIFY(layoutLabel);
    QTRY_VERIFY(!layoutLabel->text().isEmpty() && layoutLabel->text() != QString(QChar(0x2026)));
    // A wide pair (the control window takes the video window's width), so that a quarter of
    // the bar is many seconds.
    m_video->resize(900, m_video->height());
    QTRY_COMPARE(m_window->width(), 900);
    QTRY_VERIFY(c.progressSlider->width() > 400);
    // Taken only after the layout label and the new width have settled; an earlier x would point
    // at another time on the bar.
    const int x = c.progressSlider->width() * 3 / 4;
    QTest::mouseMove(c.progressSlider, QPoint(x, c.progressSlider->height() / 2));
    const int value = c.progressSlider->valueAtX(x);
    // The bar runs from 0 to 1000 over the clip's 60 s: a value of 750 is 45 s, shown as "00:45".
    // Fractions are cut off.
    const int seconds = int(value / 1000.0 * 60);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), QString("00:%1").arg(seconds, 2, 10, QLatin1Char('0')));
    // The expected text comes from the slider's own valueAtX(), so this range checks separately
    // that three quarters of the bar is about 45 s.
    QVERIFY(seconds > 40 && seconds < 50);
}

void TstEverydayUse::titlesAndArrowsAreVisible()
{
    // The quality selector shows for online addresses only.
    c.urlEdit->setText("https://example.com/watch?v=1");
    QTRY_VERIFY(c.qualityBox->isVisible() && c.qualityBox->width() > 0);
    // The base advance shows in the shutter outputs only.
    QVERIFY(!c.advanceBox->isVisible());
    StereoSettings sbs;
    sbs.mode = StereoMode::SideBySide;
    m_window->stereoController()->set(sbs, StereoChange::Start);
    QTRY_VERIFY(c.advanceBox->isVisible() && c.advanceBox->width() > 0);
    for (QGroupBox *box : {c.advanceBox, c.qualityBox, c.modeBox}) {
        // The style works out the title's rectangle from this option; without the text and the
        // label sub-control it would not measure the title the box really draws.
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                         QStyle::SC_GroupBoxLabel, box);
        QVERIFY2(box->rect().contains(title), qPrintable(box->title()));
        // The rectangle must also be wide enough for the whole text, or the title would be cut off
        // inside it.
        QVERIFY(box->fontMetrics().horizontalAdvance(box->title()) <= title.width());
        // Nothing inside the box paints over the title.
        // (A hidden one, such as the anaglyph's mix outside RB, paints nothing.)
        for (QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            QVERIFY2(!child->isVisible() || child->geometry().top() >= title.center().y(),
                     qPrintable(box->title() + " " + child->objectName()));
    }
    for (QComboBox *combo : {c.cbVideoQuality, c.cb3dMode}) {
        // The arrow: light pixels in the drop-down's strip at the right edge.
        const QImage shot = combo->grab().toImage();
        // Counts pixels brighter than 120 in the last 12 columns; each true comparison adds 1, and
        // at least 4 are needed.
        int light = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = shot.width() - 12; x < shot.width(); ++x)
                light += qGray(shot.pixel(x, y)) > 120;
        QVERIFY2(light >= 4, qPrintable(combo->objectName()));
    }
}

void TstEverydayUse::idleHintUntilSomethingLoads()
{
    // Counts greyish pixels in the middle third of the picture: red above 60 and within 30 of
    // blue. The clip's colour, 0x336699, has red 51 and blue 153 and fails both conditions, so its
    // picture counts as 0.
    const auto hintPixels = [this] {
        const QImage frame = m_video->grabFramebuffer();
        int grey = 0;
        for (int y = frame.height() / 3; y < frame.height() * 2 / 3; ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QColor p = frame.pixelColor(x, y);
                grey += p.red() > 60 && qAbs(p.red() - p.blue()) < 30;
            }
        return grey;
    };
    QVERIFY(hintPixels() > 30);
    QVERIFY(openClipPausedAt30());
    // Polled, because the hint disappears only with a later repaint.
    QTRY_COMPARE(hintPixels(), 0);
}

TV_UI_TEST_MAIN(TstEverydayUse, useCoreProfileDefaults())
#include "tst_everyday_use.moc"
