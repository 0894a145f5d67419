#include "clickable_progress_slider.h"
#include "seek_step.h"
#include "time_text.h"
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

using OptPoint = std::optional<QPoint>;
Q_DECLARE_METATYPE(OptPoint)

// The window pair's rules without a video engine, on the offscreen platform: time text,
// keeping windows on screen, start-up placement, the key seek step, the clickable slider's
// mapping and mouse handling, and raising the partner window.
class TstWindowRules : public QObject {
    Q_OBJECT

private slots:
    void timeText_data();
    void timeText();
    void clampKeepsWindowsOnScreen_data();
    void clampKeepsWindowsOnScreen();
    void startUpPlacement_data();
    void startUpPlacement();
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

void TstWindowRules::startUpPlacement_data()
{
    QTest::addColumn<OptPoint>("storedControl");
    QTest::addColumn<OptPoint>("storedVideo");
    QTest::addColumn<bool>("withVideo");
    QTest::addColumn<QPoint>("control");
    QTest::addColumn<OptPoint>("video");
    // Area 0..1919 × 0..1039; control 640×150, video 640×360.
    const OptPoint none;
    // Centre x 959 − 320; bottom 1039 − 150 − 30; video 8 px above, left edges aligned.
    QTest::newRow("first start") << none << none << true << QPoint(639, 859)
                                 << OptPoint(QPoint(639, 491));
    QTest::newRow("both stored") << OptPoint(QPoint(100, 700)) << OptPoint(QPoint(900, 40)) << true
                                 << QPoint(100, 700) << OptPoint(QPoint(900, 40));
    QTest::newRow("stored far off, pulled back")
        << OptPoint(QPoint(9000, 9000)) << OptPoint(QPoint(-5000, 9000)) << true
        << QPoint(1280, 890) << OptPoint(QPoint(0, 680));
    QTest::newRow("parked video ignored")
        << OptPoint(QPoint(100, 700)) << OptPoint(QPoint(-32000, -32000)) << true
        << QPoint(100, 700) << OptPoint(QPoint(100, 332));
    QTest::newRow("video y below -20000 ignored")
        << OptPoint(QPoint(100, 700)) << OptPoint(QPoint(300, -20001)) << true << QPoint(100, 700)
        << OptPoint(QPoint(100, 332));
    QTest::newRow("video x at -20000 counts")
        << OptPoint(QPoint(100, 700)) << OptPoint(QPoint(-20000, 300)) << true << QPoint(100, 700)
        << OptPoint(QPoint(0, 300));
    QTest::newRow("video at origin ignored")
        << OptPoint(QPoint(100, 700)) << OptPoint(QPoint(0, 0)) << true << QPoint(100, 700)
        << OptPoint(QPoint(100, 332));
    QTest::newRow("docked video kept on screen") << OptPoint(QPoint(100, 100)) << none << true
                                                 << QPoint(100, 100) << OptPoint(QPoint(100, 0));
    QTest::newRow("no video window")
        << none << OptPoint(QPoint(5, 5)) << false << QPoint(639, 859) << none;
}

void TstWindowRules::startUpPlacement()
{
    QFETCH(OptPoint, storedControl);
    QFETCH(OptPoint, storedVideo);
    QFETCH(bool, withVideo);
    QFETCH(QPoint, control);
    QFETCH(OptPoint, video);
    const std::optional<QSize> videoSize =
        withVideo ? std::optional<QSize>(QSize(640, 360)) : std::nullopt;
    const WindowPlacement placement = computeWindowPlacement(
        QRect(0, 0, 1920, 1040), QSize(640, 150), videoSize, {storedControl, storedVideo});
    QCOMPARE(placement.controlPos, control);
    QCOMPARE(placement.videoPos, video);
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
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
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
    QVERIFY(QTest::qWaitForWindowExposed(&parent));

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

    // Not shown by start-up yet: left alone.
    raisePartnerWindow(&control, &video, true);
    QVERIFY(!video.isVisible());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());

    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));
    video.setWindowStates(Qt::WindowMinimized);
    raisePartnerWindow(&control, &video, true);
    QCOMPARE(video.windowStates(), Qt::WindowStates(Qt::WindowNoState));
    QVERIFY(video.isVisible());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());

    // The video window activated: the control window comes back, from hidden or minimised.
    raisePartnerWindow(&control, &video, false);
    QVERIFY(control.isVisible());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());
    control.showMinimized();
    raisePartnerWindow(&control, &video, false);
    QVERIFY(!control.isMinimized());
    QVERIFY(control.isVisible());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());

    // A full-screen video window keeps the control window hidden and itself untouched.
    control.hide();
    video.showFullScreen();
    raisePartnerWindow(&control, &video, false);
    QVERIFY(control.isHidden());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());
    raisePartnerWindow(&control, &video, true);
    QVERIFY(video.windowStates().testFlag(Qt::WindowFullScreen));

    // Without a partner nothing happens at all.
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());
    raisePartnerWindow(&control, nullptr, true);
    QVERIFY(!control.property("vt_pair_sync_active").toBool());
}

void TstWindowRules::guardStopsTheBounce()
{
    QWidget control;
    control.resize(200, 80);
    QWindow video;
    video.resize(200, 120);
    video.show();
    QVERIFY(QTest::qWaitForWindowExposed(&video));

    raisePartnerWindow(&control, &video, false);
    QVERIFY(control.isVisible());
    QVERIFY(control.property("vt_pair_sync_active").toBool());
    // Until the event loop runs again, the partner's own activation changes nothing.
    control.hide();
    raisePartnerWindow(&control, &video, false);
    QVERIFY(control.isHidden());
    QTRY_VERIFY(!control.property("vt_pair_sync_active").toBool());
    raisePartnerWindow(&control, &video, false);
    QVERIFY(control.isVisible());
}

QTEST_MAIN(TstWindowRules)
#include "tst_window_rules.moc"
