#include "clickable_progress_slider.h"
#include "full_screen_controls.h"
#include "pair_window_actions.h"
#include "seek_step.h"
#include "time_text.h"
#include "wait_limits.h"
#include "window_pairing.h"
#include "window_placement.h"

#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <QWindow>
#include <QtTest>

#include <cmath>
#include <limits>
#include <optional>

// The window pair's rules without a video engine, on the offscreen platform: time text,
// keeping windows on screen, start-up placement, the key seek step, the clickable slider's
// mapping and mouse handling, raising the partner window, and the pair's window actions.
class TstWindowRules : public QObject {
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void clampKeepsWindowsOnScreen_data();
    void clampKeepsWindowsOnScreen();
    void controlPlace_data();
    void controlPlace();
    void startUpPlaces_data();
    void startUpPlaces();
    void defaultPlaceShrinksToFit();
    void defaultSizeGrowsWithTheScale_data();
    void defaultSizeGrowsWithTheScale();
    void seekStepAtBothEnds_data();
    void seekStepAtBothEnds();
    void progressValueFromPosition();

    void valueAtXFollowsTheHandle_data();
    void valueAtXFollowsTheHandle();
    void valueAtXOnATooShortGroove();
    void disabledSliderIgnoresClicks();
    void enabledSliderJumpsAndReportsRelease();

    void raisingThePartner();
    void guardStopsTheBounce();
    void fullScreenAndBack();
    void raiseAndCloseBoth();

private:
    static int xOfValue(const ClickableProgressSlider &slider, int value);
};

// ---- Time text ------------------------------------------------------------------------------

void TstWindowRules::timeText_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("minutes not folded into hours") << 3725.9 << "62:05";
    QTest::newRow("negative") << -3.0 << "00:00";
    QTest::newRow("fraction truncated") << 59.99 << "00:59";
    QTest::newRow("zero") << 0.0 << "00:00";
    QTest::newRow("one minute") << 60.0 << "01:00";
    QTest::newRow("three-digit minutes") << 6000.0 << "100:00";
    QTest::newRow("undefined") << std::numeric_limits<double>::quiet_NaN() << "00:00";
    QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity() << "00:00";
}

void TstWindowRules::timeText()
{
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(formatTime(seconds), text);
}

// ---- Placement ------------------------------------------------------------------------------

void TstWindowRules::clampKeepsWindowsOnScreen_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("expected");
    const QRect hd(0, 0, 1920, 1040);
    QTest::newRow("inside stays") << QPoint(100, 200) << QSize(640, 360) << hd << QPoint(100, 200);
    QTest::newRow("left and above") << QPoint(-500, -30) << QSize(640, 360) << hd << QPoint(0, 0);
    QTest::newRow("right and below")
        << QPoint(1900, 1000) << QSize(640, 360) << hd << QPoint(1280, 680);
    // Wider and taller than the area: flush with the right and bottom edges.
    QTest::newRow("oversized") << QPoint(50, 50) << QSize(2500, 1200) << hd << QPoint(-580, -160);
    QTest::newRow("oversized far left")
        << QPoint(-3000, 0) << QSize(2000, 100) << hd << QPoint(-80, 0);
    // An 80 px tall window keeps a 100 px margin to the bottom edge.
    QTest::newRow("80 px tall") << QPoint(10, 1030) << QSize(640, 80) << hd << QPoint(10, 940);
    QTest::newRow("tiny both ways")
        << QPoint(1900, 1035) << QSize(20, 20) << hd << QPoint(1820, 940);
    // A second screen to the right with a panel at its top.
    const QRect second(1920, 27, 1280, 997);
    QTest::newRow("second screen")
        << QPoint(100, 0) << QSize(640, 360) << second << QPoint(1920, 27);
    QTest::newRow("second screen far right")
        << QPoint(5000, 5000) << QSize(640, 360) << second << QPoint(2560, 664);
}

void TstWindowRules::clampKeepsWindowsOnScreen()
{
    QFETCH(QPoint, point);
    QFETCH(QSize, size);
    QFETCH(QRect, area);
    QFETCH(QPoint, expected);
    QCOMPARE(clampToArea(point, size, area), expected);
}

void TstWindowRules::controlPlace_data()
{
    QTest::addColumn<QRect>("video");
    QTest::addColumn<QRect>("expected");
    QTest::addColumn<bool>("docked");
    QTest::addColumn<int>("covered");
    // Area 0..1599 × 0..999; control 150 high, at least 500 wide; title bars 20 high.
    QTest::newRow("docked below, same width")
        << QRect(100, 100, 800, 450) << QRect(100, 558, 800, 150) << true << 0;
    QTest::newRow("narrow video: least width, still below")
        << QRect(100, 100, 200, 120) << QRect(100, 228, 500, 150) << true << 0;
    QTest::newRow("narrow video at the right edge: kept on screen")
        << QRect(1450, 100, 120, 90) << QRect(1100, 198, 500, 150) << false << 0;
    QTest::newRow("no room below: above the title bar")
        << QRect(300, 600, 800, 380) << QRect(300, 422, 800, 150) << false << 0;
    QTest::newRow("no room below or above: beside, on the right")
        << QRect(50, 80, 900, 900) << QRect(959, 830, 641, 150) << false << 0;
    QTest::newRow("no room below or above: beside, on the left")
        << QRect(650, 80, 900, 900) << QRect(0, 830, 641, 150) << false << 0;
    QTest::newRow("maximised: over the picture's bottom")
        << QRect(0, 20, 1600, 980) << QRect(0, 850, 1600, 150) << false << 150;
    QTest::newRow("wider than the screen: the screen's width, above")
        << QRect(-200, 900, 2400, 500) << QRect(0, 722, 1600, 150) << false << 0;
}

void TstWindowRules::controlPlace()
{
    QFETCH(QRect, video);
    QFETCH(QRect, expected);
    QFETCH(bool, docked);
    QFETCH(int, covered);
    const QRect area(0, 0, 1600, 1000);
    const ControlPlace place =
        controlPlaceFor(video, video.adjusted(-1, -20, 1, 1), 150, 500, area);
    QCOMPARE(place.rect, expected);
    QCOMPARE(place.docked, docked);
    QCOMPARE(place.coveredBottom, covered);
    QVERIFY(area.contains(place.rect));
}

void TstWindowRules::startUpPlaces_data()
{
    QTest::addColumn<QRect>("storedVideo");
    QTest::addColumn<QString>("storedScreen");
    QTest::addColumn<QRect>("storedScreenGeometry");
    QTest::addColumn<double>("storedScale");
    QTest::addColumn<double>("scale");
    QTest::addColumn<QRect>("video");
    // Today: screen "DP-1" of 1600×1000 device pixels at the given scale; the video window
    // 800×500 logical pixels, control 150 high, title bar 20. The default place: the control
    // window centred with its bottom 30 px above the area's, the video window docked above it.
    const QRect defaultPlace(399, 311, 800, 500);
    const QRect screen(0, 0, 1600, 1000);
    QTest::newRow("nothing stored: default")
        << QRect() << QString() << QRect() << 0.0 << 1.0 << defaultPlace;
    QTest::newRow("stored on this screen")
        << QRect(100, 60, 640, 360) << "DP-1" << screen << 1.0 << 1.0 << QRect(100, 60, 640, 360);
    QTest::newRow("stored at 200 %, started at 100 %: the same device pixels")
        << QRect(50, 30, 320, 180) << "DP-1" << QRect(0, 0, 800, 500) << 2.0 << 1.0
        << QRect(100, 60, 640, 360);
    QTest::newRow("stored at 100 %, started at 200 %")
        << QRect(100, 60, 640, 360) << "DP-1" << screen << 1.0 << 2.0 << QRect(50, 30, 320, 180);
    // At 200 % the control window (300 by 150 logical here) is twice its size beside the same
    // picture: the place is converted so that it still docks below, or dropped.
    QTest::newRow("stored at 100 % at the default place, started at 200 %: moved up to dock")
        << QRect(399, 311, 800, 500) << "DP-1" << screen << 1.0 << 2.0 << QRect(200, 92, 400, 250);
    QTest::newRow("stored at 100 %, narrower than the controls at 200 %: widened to them")
        << QRect(100, 60, 400, 250) << "DP-1" << screen << 1.0 << 2.0 << QRect(50, 30, 300, 188);
    QTest::newRow("stored at 100 % at the right edge, widened: moved in")
        << QRect(1190, 60, 400, 250) << "DP-1" << screen << 1.0 << 2.0 << QRect(500, 30, 300, 188);
    QTest::newRow("stored at 100 %, too tall for the pair at 200 %: dropped")
        << QRect(100, 60, 1000, 900) << "DP-1" << screen << 1.0 << 2.0 << QRect(0, 20, 800, 292);
    QTest::newRow("another screen")
        << QRect(100, 60, 640, 360) << "HDMI-2" << screen << 1.0 << 1.0 << defaultPlace;
    QTest::newRow("this screen at another resolution")
        << QRect(100, 60, 640, 360) << "DP-1" << QRect(0, 0, 1920, 1080) << 1.0 << 1.0
        << defaultPlace;
    QTest::newRow("off the screen")
        << QRect(5000, -4000, 640, 360) << "DP-1" << screen << 1.0 << 1.0 << defaultPlace;
    QTest::newRow("title bar above the screen")
        << QRect(100, 5, 640, 360) << "DP-1" << screen << 1.0 << 1.0 << defaultPlace;
    QTest::newRow("negative size")
        << QRect(100, 60, -640, -360) << "DP-1" << screen << 1.0 << 1.0 << defaultPlace;
    QTest::newRow("huge size") << QRect(0, 30, 90000, 90000) << "DP-1" << screen << 1.0 << 1.0
                               << defaultPlace;
    QTest::newRow("tiny size") << QRect(100, 60, 20, 10) << "DP-1" << screen << 1.0 << 1.0
                               << defaultPlace;
    QTest::newRow("no scale") << QRect(100, 60, 640, 360) << "DP-1" << screen << 0.0 << 1.0
                              << defaultPlace;
    QTest::newRow("absurd scale") << QRect(100, 60, 640, 360) << "DP-1" << screen << 1e9 << 1.0
                                  << defaultPlace;
}

void TstWindowRules::startUpPlaces()
{
    QFETCH(QRect, storedVideo);
    QFETCH(QString, storedScreen);
    QFETCH(QRect, storedScreenGeometry);
    QFETCH(double, storedScale);
    QFETCH(double, scale);
    QFETCH(QRect, video);
    const QRect logical(0, 0, int(1600 / scale), int(1000 / scale));
    const PairScreen today{"DP-1", logical, logical, scale};
    const StoredPairPlace stored{storedVideo, storedScreen, storedScreenGeometry, storedScale};
    const int controlHeight = 150;
    const std::optional<QRect> restored =
        restoredVideoPlace(stored, {today}, 20, QSize(300, controlHeight));
    const QRect place =
        restored ? *restored : defaultVideoPlace(logical, QSize(800, 500), controlHeight, 300, 20);
    QCOMPARE(place, video);
    // Wherever it starts, the pair is fully on the screen.
    const ControlPlace control =
        controlPlaceFor(place, place.adjusted(0, -20, 0, 0), controlHeight, 300, logical);
    QVERIFY(logical.contains(control.rect));
    QVERIFY(logical.contains(place.adjusted(0, -20, 0, 0)));
    // From another scale, or by default: docked below, never over the picture, as wide.
    if (!restored || storedScale != scale) {
        QVERIFY(control.docked);
        QCOMPARE(control.coveredBottom, 0);
        QCOMPARE(control.rect.width(), place.width());
    }
}

void TstWindowRules::defaultPlaceShrinksToFit()
{
    // A video window too tall for the pair shrinks; the control window keeps its 30 px.
    const QRect area(0, 0, 800, 500);
    const QRect place = defaultVideoPlace(area, QSize(800, 500), 150, 300, 20);
    QCOMPARE(place, QRect(0, 20, 800, 292));
    QCOMPARE(place.bottom() + 8 + 150 + 30, area.bottom());
    // A video window narrower than the control window: the wider control window is centred.
    QCOMPARE(defaultVideoPlace(area, QSize(200, 100), 150, 300, 20).x(), 399 - 150);
}

void TstWindowRules::defaultSizeGrowsWithTheScale_data()
{
    QTest::addColumn<QSize>("screen"); // device pixels
    QTest::addColumn<double>("scale");
    QTest::addColumn<QSize>("video"); // logical pixels
    QTest::newRow("1600x1000 at 100 %: half") << QSize(1600, 1000) << 1.0 << QSize(800, 500);
    // Half would be 400x250, the same device pixels as at 100 %: the least size instead.
    QTest::newRow("1600x1000 at 200 %: the least size")
        << QSize(1600, 1000) << 2.0 << QSize(640, 360);
    QTest::newRow("3840x2160 at 200 %: half, as 1920x1080 at 100 %")
        << QSize(3840, 2160) << 2.0 << QSize(960, 540);
    QTest::newRow("1366x768 at 150 %: the least size")
        << QSize(1366, 768) << 1.5 << QSize(640, 360);
    QTest::newRow("a screen smaller than the least size: the screen")
        << QSize(1200, 600) << 2.0 << QSize(600, 300);
}

void TstWindowRules::defaultSizeGrowsWithTheScale()
{
    QFETCH(QSize, screen);
    QFETCH(double, scale);
    QFETCH(QSize, video);
    const QRect area(0, 0, int(screen.width() / scale), int(screen.height() / scale));
    QCOMPARE(defaultVideoSize(area), video);
}

// ---- Seek step and progress -----------------------------------------------------------------

void TstWindowRules::seekStepAtBothEnds_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<double>("duration");
    QTest::addColumn<double>("delta");
    QTest::addColumn<bool>("steps");
    QTest::addColumn<double>("target");
    QTest::addColumn<int>("slider");
    QTest::addColumn<QString>("time");
    QTest::newRow("left at 00:05") << 5.0 << 60.0 << -10.0 << true << 0.0 << 0 << "00:00";
    QTest::newRow("right at 00:55") << 55.0 << 60.0 << 10.0 << true << 60.0 << 1000 << "01:00";
    QTest::newRow("middle, rounded") << 30.0 << 60.0 << 10.0 << true << 40.0 << 667 << "00:40";
    QTest::newRow("past the end") << 75.0 << 60.0 << -10.0 << true << 60.0 << 1000 << "01:00";
    QTest::newRow("nothing loaded") << 0.0 << 0.0 << 10.0 << false << 0.0 << 0 << "";
    QTest::newRow("negative duration") << 5.0 << -1.0 << 10.0 << false << 0.0 << 0 << "";
    QTest::newRow("undefined duration")
        << 5.0 << std::numeric_limits<double>::quiet_NaN() << 10.0 << false << 0.0 << 0 << "";
    QTest::newRow("undefined position")
        << std::numeric_limits<double>::quiet_NaN() << 60.0 << 10.0 << true << 0.0 << 0 << "00:00";
}

void TstWindowRules::seekStepAtBothEnds()
{
    QFETCH(double, position);
    QFETCH(double, duration);
    QFETCH(double, delta);
    QFETCH(bool, steps);
    QFETCH(double, target);
    QFETCH(int, slider);
    QFETCH(QString, time);
    const std::optional<SeekStep> step = seekStep(position, duration, delta);
    QCOMPARE(step.has_value(), steps);
    if (!step)
        return;
    QCOMPARE(step->target, target);
    QCOMPARE(step->sliderValue, slider);
    QCOMPARE(formatTime(step->target), time);
}

void TstWindowRules::progressValueFromPosition()
{
    QCOMPARE(progressSliderValue(30, 60), 500);
    QCOMPARE(progressSliderValue(0.0299, 60), 0);
    QCOMPARE(progressSliderValue(0.0301, 60), 1);
    QCOMPARE(progressSliderValue(59.99, 60), 1000);
    QCOMPARE(progressSliderValue(90, 60), 1000);
    QCOMPARE(progressSliderValue(-4, 60), 0);
    QCOMPARE(progressSliderValue(1e300, 1e-300), 1000);
    QCOMPARE(progressSliderValue(10, 0), 0);
}

// ---- Clickable slider -----------------------------------------------------------------------

int TstWindowRules::xOfValue(const ClickableProgressSlider &slider, int value)
{
    // Where the style draws the handle's centre for a value: the inverse of valueAtX.
    QStyleOptionSlider option;
    option.initFrom(&slider);
    option.orientation = Qt::Horizontal;
    option.minimum = slider.minimum();
    option.maximum = slider.maximum();
    const QRect groove = slider.style()->subControlRect(QStyle::CC_Slider, &option,
                                                        QStyle::SC_SliderGroove, &slider);
    const int len = slider.style()->pixelMetric(QStyle::PM_SliderLength, &option, &slider);
    return groove.x() + len / 2 +
           QStyle::sliderPositionFromValue(slider.minimum(), slider.maximum(), value,
                                           groove.right() - len - groove.x() + 1);
}

void TstWindowRules::valueAtXFollowsTheHandle_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("maximum");
    QTest::newRow("disabled seek bar") << false << 1000;
    QTest::newRow("enabled seek bar") << true << 1000;
    QTest::newRow("enabled volume bar") << true << 100;
}

void TstWindowRules::valueAtXFollowsTheHandle()
{
    QFETCH(bool, enabled);
    QFETCH(int, maximum);
    ClickableProgressSlider slider;
    QCOMPARE(slider.orientation(), Qt::Horizontal);
    QVERIFY(!slider.isEnabled());
    slider.setRange(0, maximum);
    slider.setEnabled(enabled);
    slider.resize(300, 24);

    // The ends of the widget read as the ends of the range, beyond them too.
    QCOMPARE(slider.valueAtX(0), 0);
    QCOMPARE(slider.valueAtX(-50), 0);
    QCOMPARE(slider.valueAtX(299), maximum);
    QCOMPARE(slider.valueAtX(1000), maximum);
    // Wherever the handle's centre is drawn for a value, that value is read back (to within
    // what one pixel is worth on a range wider than the groove).
    const int tolerance = maximum / 200 + 1;
    for (int value : {0, maximum / 4, maximum / 2, maximum * 3 / 4, maximum})
        QVERIFY2(qAbs(slider.valueAtX(xOfValue(slider, value)) - value) <= tolerance,
                 qPrintable(QString::number(value)));
    // Moving right never reads a smaller value.
    int previous = 0;
    for (int x = 0; x < 300; ++x) {
        QVERIFY(slider.valueAtX(x) >= previous);
        previous = slider.valueAtX(x);
    }
}

void TstWindowRules::valueAtXOnATooShortGroove()
{
    ClickableProgressSlider slider;
    slider.setRange(20, 100);
    slider.setEnabled(true);
    slider.setMinimumWidth(0);
    slider.resize(4, 24);
    QCOMPARE(slider.valueAtX(0), 20);
    QCOMPARE(slider.valueAtX(3), 20);
    QCOMPARE(slider.valueAtX(100), 20);
}

void TstWindowRules::disabledSliderIgnoresClicks()
{
    QWidget parent;
    auto *slider = new ClickableProgressSlider(&parent);
    slider->setRange(0, 1000);
    slider->setGeometry(0, 0, 300, 24);
    parent.resize(300, 24);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, kEventWaitMs));
    QSignalSpy pressed(slider, &QSlider::sliderPressed);
    QSignalSpy changed(slider, &QSlider::valueChanged);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(150, 12));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(pressed.count(), 0);
    QCOMPARE(changed.count(), 0);
}

void TstWindowRules::enabledSliderJumpsAndReportsRelease()
{
    QWidget parent;
    auto *slider = new ClickableProgressSlider(&parent);
    slider->setRange(0, 1000);
    slider->setEnabled(true);
    slider->setGeometry(0, 0, 300, 24);
    parent.resize(300, 24);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent, kEventWaitMs));

    QList<int> valueAtRelease;
    connect(slider, &QSlider::sliderReleased, this,
            [&] { valueAtRelease.append(slider->value()); });
    QSignalSpy pressed(slider, &QSlider::sliderPressed);

    // A right click is the slider's standard business: no jump.
    QTest::mouseClick(slider, Qt::RightButton, {}, QPoint(150, 12));
    QCOMPARE(slider->value(), 0);
    QCOMPARE(pressed.count(), 0);

    const int middle = xOfValue(*slider, 500);
    QTest::mousePress(slider, Qt::LeftButton, {}, QPoint(middle, 12));
    QCOMPARE(pressed.count(), 1);
    QVERIFY(slider->isSliderDown());
    const int tolerance = 1000 / 200 + 1;
    QVERIFY(qAbs(slider->value() - 500) <= tolerance);

    const int quarter = xOfValue(*slider, 250);
    QTest::mouseMove(slider, QPoint(quarter, 12));
    QVERIFY(qAbs(slider->value() - 250) <= tolerance);
    QVERIFY(valueAtRelease.isEmpty());

    const int threeQuarters = xOfValue(*slider, 750);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(threeQuarters, 12));
    QVERIFY(!slider->isSliderDown());
    // The release reports the place it was let go, so a seek on release goes there.
    QCOMPARE(valueAtRelease.size(), 1);
    QVERIFY(qAbs(valueAtRelease.first() - 750) <= tolerance);
    QCOMPARE(slider->value(), valueAtRelease.first());
}

// ---- Raising the partner --------------------------------------------------------------------

void TstWindowRules::raisingThePartner()
{
    QWidget control;
    control.resize(200, 80);
    QWindow video;
    video.resize(200, 120);
    auto *pairing = new WindowPairing(&control, &video);

    // Not shown by start-up yet: left alone.
    pairing->raisePartner(true);
    QVERIFY(!video.isVisible());
    QTRY_VERIFY(!pairing->raisingPartner());

    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video, kEventWaitMs));
    video.setWindowStates(Qt::WindowMinimized);
    pairing->raisePartner(true);
    QCOMPARE(video.windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(video.isVisible());
    QTRY_VERIFY(!pairing->raisingPartner());

    // The video window activated: the control window comes back, from hidden or minimised.
    pairing->raisePartner(false);
    QVERIFY(control.isVisible());
    QTRY_VERIFY(!pairing->raisingPartner());
    control.showMinimized();
    pairing->raisePartner(false);
    QVERIFY(!control.isMinimized());
    QVERIFY(control.isVisible());
    QTRY_VERIFY(!pairing->raisingPartner());

    // A full-screen video window keeps the control window hidden and itself untouched.
    control.hide();
    video.showFullScreen();
    pairing->raisePartner(false);
    QVERIFY(control.isHidden());
    QTRY_VERIFY(!pairing->raisingPartner());
    pairing->raisePartner(true);
    QVERIFY(video.windowStates().testFlag(Qt::WindowFullScreen));

    // Without a partner nothing happens at all.
    auto *alone = new WindowPairing(&control, nullptr);
    alone->raisePartner(true);
    QVERIFY(!alone->raisingPartner());
}

void TstWindowRules::guardStopsTheBounce()
{
    QWidget control;
    control.resize(200, 80);
    QWindow video;
    video.resize(200, 120);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video, kEventWaitMs));
    auto *pairing = new WindowPairing(&control, &video);

    pairing->raisePartner(false);
    QVERIFY(control.isVisible());
    QVERIFY(pairing->raisingPartner());
    // Until the event loop runs again, the partner's own activation changes nothing.
    control.hide();
    pairing->raisePartner(false);
    QVERIFY(control.isHidden());
    QTRY_VERIFY(!pairing->raisingPartner());
    pairing->raisePartner(false);
    QVERIFY(control.isVisible());
}

// Full screen hides the control window and hands it to the full-screen controls; back, the pair
// is as it was with the control window forward. Escape's action does nothing in a window.
void TstWindowRules::fullScreenAndBack()
{
    QWidget control;
    control.resize(200, 80);
    QWindow video;
    video.resize(200, 120);
    video.show();
    control.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video, kEventWaitMs));
    auto *fullScreen = new FullScreenControls(&control, &video);
    auto *actions = new PairWindowActions(&control, &video, fullScreen);

    actions->leaveFullScreen();
    QVERIFY(!actions->videoFullScreen());
    QVERIFY(control.isVisible());
    actions->toggleFullScreen();
    QVERIFY(actions->videoFullScreen());
    QVERIFY(control.isHidden());
    QVERIFY(fullScreen->isActive());
    actions->leaveFullScreen();
    QVERIFY(!actions->videoFullScreen());
    QVERIFY(!fullScreen->isActive());
    QVERIFY(control.isVisible());

    // Without a video window there is no full screen to go to.
    QWidget alone;
    alone.show();
    auto *aloneActions = new PairWindowActions(&alone, nullptr, nullptr);
    aloneActions->toggleFullScreen();
    QVERIFY(alone.isVisible());
    QVERIFY(!aloneActions->videoFullScreen());
}

// Another program asks for the player: both come back from minimised or hidden. Closing closes
// both.
void TstWindowRules::raiseAndCloseBoth()
{
    QWidget control;
    control.resize(200, 80);
    QWindow video;
    video.resize(200, 120);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video, kEventWaitMs));
    auto *actions = new PairWindowActions(&control, &video, nullptr);

    video.setWindowStates(Qt::WindowMinimized);
    control.showMinimized();
    actions->raiseBoth();
    QCOMPARE(video.windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(!control.isMinimized());
    QVERIFY(control.isVisible());

    control.hide();
    actions->raiseBoth();
    QVERIFY(control.isVisible());

    actions->closeBoth();
    QVERIFY(!video.isVisible());
    QVERIFY(!control.isVisible());
}

QTEST_MAIN(TstWindowRules)
#include "tst_window_rules.moc"
