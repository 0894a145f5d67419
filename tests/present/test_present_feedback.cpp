// Present feedback: which refresh each frame-sequential present reached the screen at, the
// correction of the eye after a late present, reports that make no sense, the statistics the
// overlay shows, and the display self-check's verdict. All on a fake clock, no display.
#include "display_check.h"
#include "present_feedback.h"
#include "present_statistics.h"
#include "present_tracker.h"
#include "refresh_eye.h"

#include <QTest>

#include <deque>
#include <functional>
#include <map>

namespace {

constexpr std::int64_t kPeriod = 16666667;
constexpr std::int64_t kBase = 1000000000;
// The display's own numbering starts far from ours, as an X server's MSC does.
constexpr std::uint64_t kMscBase = 500000;
constexpr std::int64_t kPassStart = 3000000;
constexpr std::int64_t kPassTakes = 2000000;

std::int64_t blankTime(std::uint32_t k)
{
    return kBase + std::int64_t(k) * kPeriod;
}

BlankStamp stampAt(std::uint32_t k)
{
    BlankStamp stamp;
    stamp.valid = true;
    stamp.run = 1;
    stamp.counter = k;
    stamp.timeNs = blankTime(k);
    stamp.periodNs = kPeriod;
    stamp.hasMsc = true;
    stamp.msc = kMscBase + k;
    return stamp;
}

// The latest blank at time t.
BlankStamp stampFor(std::int64_t t)
{
    return stampAt(std::uint32_t((t - kBase) / kPeriod));
}

// A platform report source whose reports a test hands out.
class ScriptedFeedbackSource : public PresentFeedbackSource {
public:
    explicit ScriptedFeedbackSource(std::deque<PresentReport> *queue) : m_queue(queue) {}
    const char *name() const override { return "scripted reports"; }
    bool start(std::uintptr_t window) override { return window != 0; }
    void take(std::vector<PresentReport> &out) override
    {
        while (!m_queue->empty()) {
            out.push_back(m_queue->front());
            m_queue->pop_front();
        }
    }

private:
    std::deque<PresentReport> *m_queue;
};

// One presenting pass through the real eye rule and the real feedback: chosen at start, swapped
// at swap. Returns the refresh it was drawn for.
struct Presenter {
    RefreshEyeSequencer eyes;
    PresentFeedback feedback;
    std::int64_t index = 0;

    std::uint32_t present(std::int64_t start, std::int64_t swap)
    {
        const RefreshEyeSequencer::Choice choice =
            eyes.choose(stampFor(start), start, index++, false, feedback.refreshOffset());
        eyes.presentDone(swap);
        feedback.submitted(choice.refresh, swap, stampFor(swap));
        return *choice.refresh;
    }
};

} // namespace

class TestPresentFeedback : public QObject {
    Q_OBJECT

private slots:
    void latePassCorrectsAtTheNextRefresh();
    void queuedDisplayIsCorrectedOnce();
    void nonsenseReportsAreIgnored_data();
    void nonsenseReportsAreIgnored();
    void persistentNonsenseFallsBackToTheEstimate();
    void noisyReportsNeverFloodCorrections();
    void silentSourceFallsBackToTheEstimate();
    void overlayFiguresFollowTheScript();
    void costQuantiles();
    void recorderTakesOnlyConsecutiveBlanks();
    void displayCheckVerdicts_data();
    void displayCheckVerdicts();
};

// The estimate alone (no platform reports): a pass that runs past the blank it was drawn for is
// late once; the pass that follows is drawn for its own refresh, so the eye is right again at
// the very next refresh.
void TestPresentFeedback::latePassCorrectsAtTheNextRefresh()
{
    Presenter p;
    const std::uint32_t lateAt = 12;
    std::map<std::uint32_t, std::uint32_t> targets; // blank before the pass -> target
    std::int64_t start = blankTime(1) + kPassStart;
    for (int i = 0; i < 30; ++i) {
        const std::uint32_t after = std::uint32_t((start - kBase) / kPeriod);
        const bool overruns = after + 1 == lateAt;
        const std::int64_t swap = overruns ? blankTime(lateAt) + kPassTakes : start + kPassTakes;
        targets[after] = p.present(start, swap);
        // The scheduler presents the blank it missed right after the late swap.
        start = overruns ? swap + 500000 : blankTime(after + 1) + kPassStart;
    }
    QCOMPARE(targets.at(lateAt - 1), lateAt);
    // Drawn right after the late swap, for the refresh that follows it.
    QCOMPARE(targets.at(lateAt), lateAt + 1);
    QCOMPARE(p.feedback.counters().late, 1);
    QCOMPARE(p.feedback.counters().corrections, 1);
    QCOMPARE(p.feedback.counters().judged, 30);
    QCOMPARE(p.feedback.refreshOffset(), 0);
}

// The platform reports that, from one present on, the display shows every picture one refresh
// later than its swap allows (a compositor's queue). The first present drawn after that report
// shows the right eye again, the event counts once, and nothing moves after that.
void TestPresentFeedback::queuedDisplayIsCorrectedOnce()
{
    Presenter p;
    p.feedback.setPlatformSource(true);
    const std::uint32_t queueFrom = 10;
    struct InFlight {
        std::uint32_t target;
        std::uint32_t shown;
    };
    std::deque<InFlight> inFlight;
    int wrongEyes = 0;
    std::optional<std::uint32_t> firstRightAfterQueue;
    for (std::uint32_t k = 1; k <= 60; ++k) {
        // Reports of what reached the screen at blank k or before arrive by the next pass.
        while (!inFlight.empty() && inFlight.front().shown <= k) {
            PresentReport report;
            report.msc = kMscBase + inFlight.front().shown;
            report.ustNs = blankTime(inFlight.front().shown);
            p.feedback.reported(report, stampAt(k));
            inFlight.pop_front();
        }
        const std::int64_t start = blankTime(k) + kPassStart;
        const std::int64_t swap = start + kPassTakes;
        const std::uint32_t target = p.present(start, swap);
        const std::uint32_t shown = k + 1 + (target >= queueFrom ? 1 : 0);
        inFlight.push_back({target, shown});
        if (eyeForRefresh(target) != eyeForRefresh(shown))
            ++wrongEyes;
        else if (target > queueFrom && !firstRightAfterQueue)
            firstRightAfterQueue = target;
    }
    QCOMPARE(p.feedback.counters().late, 1);
    QCOMPARE(p.feedback.counters().corrections, 1);
    QCOMPARE(p.feedback.counters().rejectedReports, 0);
    QCOMPARE(p.feedback.refreshOffset(), 1);
    QVERIFY(p.feedback.usingPlatform());
    // The late present and the one already drawn before its report came.
    QCOMPARE(wrongEyes, 2);
    QVERIFY(firstRightAfterQueue);
    QVERIFY(*firstRightAfterQueue <= queueFrom + 3);
}

void TestPresentFeedback::nonsenseReportsAreIgnored_data()
{
    QTest::addColumn<qint64>("mscStep");
    QTest::addColumn<qint64>("ustNs");
    QTest::addColumn<bool>("extra");
    QTest::newRow("UST of 0") << qint64(1) << qint64(0) << false;
    QTest::newRow("MSC backwards") << qint64(-3) << qint64(1) << false;
    QTest::newRow("jump of thousands") << qint64(5000) << qint64(1) << false;
    QTest::newRow("jump back by thousands") << qint64(-5000) << qint64(1) << false;
    QTest::newRow("report of no present") << qint64(1) << qint64(1) << true;
}

// Each kind of nonsense is counted, changes no offset and no counter of the display, and the
// present it was about is judged by the estimate instead.
void TestPresentFeedback::nonsenseReportsAreIgnored()
{
    QFETCH(qint64, mscStep);
    QFETCH(qint64, ustNs);
    QFETCH(bool, extra);
    Presenter p;
    p.feedback.setPlatformSource(true);
    std::uint64_t lastMsc = 0;
    for (std::uint32_t k = 1; k <= 20; ++k) {
        const std::int64_t start = blankTime(k) + kPassStart;
        const std::uint32_t target = p.present(start, start + kPassTakes);
        PresentReport report;
        report.msc = kMscBase + target;
        report.ustNs = blankTime(target);
        if (k == 10) {
            report.msc = std::uint64_t(std::int64_t(lastMsc) + mscStep);
            report.ustNs = ustNs == 0 ? 0 : report.ustNs;
        }
        lastMsc = report.msc;
        p.feedback.reported(report, stampAt(target));
        if (extra && k == 10)
            p.feedback.reported(report, stampAt(target));
    }
    const PresentFeedback::Counters &c = p.feedback.counters();
    QCOMPARE(c.rejectedReports, 1);
    QCOMPARE(c.late, 0);
    QCOMPARE(c.corrections, 0);
    QCOMPARE(c.estimated, extra ? 0 : 1);
    QCOMPARE(p.feedback.refreshOffset(), 0);
    QVERIFY(p.feedback.usingPlatform());
}

// A driver that keeps sending nonsense is asked no more; the estimate takes over and the eyes
// stay right.
void TestPresentFeedback::persistentNonsenseFallsBackToTheEstimate()
{
    Presenter p;
    p.feedback.setPlatformSource(true);
    for (std::uint32_t k = 1; k <= 40; ++k) {
        const std::int64_t start = blankTime(k) + kPassStart;
        const std::uint32_t target = p.present(start, start + kPassTakes);
        PresentReport report;
        report.msc = k < 5 ? kMscBase + target : 7; // from then on, far backwards
        report.ustNs = blankTime(target);
        p.feedback.reported(report, stampAt(target));
    }
    const PresentFeedback::Counters &c = p.feedback.counters();
    QVERIFY(!p.feedback.usingPlatform());
    QVERIFY(p.feedback.platformDistrusted());
    QCOMPARE(c.rejectedReports, PresentFeedback::kDistrustAfterRejected);
    QCOMPARE(c.late, 0);
    QCOMPARE(c.corrections, 0);
    QCOMPARE(c.judged, 40);
    QVERIFY(c.estimated >= 40 - 5 - 1);
}

// Plausible-looking reports that swing a refresh early and late by turns: a few corrections at
// most, then the source is dropped and the offset goes back to the rule's.
void TestPresentFeedback::noisyReportsNeverFloodCorrections()
{
    Presenter p;
    p.feedback.setPlatformSource(true);
    for (std::uint32_t k = 1; k <= 300; ++k) {
        const std::int64_t start = blankTime(k) + kPassStart;
        const std::uint32_t target = p.present(start, start + kPassTakes);
        PresentReport report;
        report.msc = kMscBase + target + (k % 2 ? 1 : 0) - (k % 4 == 0 ? 1 : 0);
        report.ustNs = blankTime(target);
        p.feedback.reported(report, stampAt(target));
    }
    QVERIFY(p.feedback.counters().corrections <= 2 * PresentFeedback::kMaxOffset + 6);
    QVERIFY(p.feedback.platformDistrusted());
    QCOMPARE(p.feedback.refreshOffset(), 0);
}

// A source that opened but never reports (a software renderer that does not present through
// the server) is given up after a while, without a single rejected report.
void TestPresentFeedback::silentSourceFallsBackToTheEstimate()
{
    Presenter p;
    p.feedback.setPlatformSource(true);
    for (std::uint32_t k = 1; k <= 60; ++k) {
        const std::int64_t start = blankTime(k) + kPassStart;
        p.present(start, start + kPassTakes);
    }
    QVERIFY(p.feedback.platformSilent());
    QVERIFY(!p.feedback.usingPlatform());
    QCOMPARE(p.feedback.counters().rejectedReports, 0);
    QCOMPARE(p.feedback.counters().late, 0);
    QCOMPARE(p.feedback.counters().judged, 60);
}

// The tracker behind the overlay, on a known script: ten frame-sequential presents with pass
// times of 1 to 10 ms, the sixth reported a refresh late by the platform, one engine frame per
// two presents.
void TestPresentFeedback::overlayFiguresFollowTheScript()
{
    std::deque<PresentReport> reports;
    PresentTracker tracker(std::make_unique<ScriptedFeedbackSource>(&reports));
    tracker.attachWindow(1);
    QCOMPARE(tracker.presentSource(), QStringLiteral("scripted reports"));
    RefreshEyeSequencer eyes;
    for (std::uint32_t k = 1; k <= 10; ++k) {
        const std::int64_t start = blankTime(k) + 500000;
        const int offset = tracker.passStarting(stampAt(k), start);
        const RefreshEyeSequencer::Choice choice = eyes.choose(stampAt(k), start, k, false, offset);
        tracker.passChosen(choice.refresh);
        tracker.swapped(stampAt(k), start + std::int64_t(k) * 1000000);
        if (k % 2)
            tracker.frameDecoded();
        PresentReport report;
        report.msc = kMscBase + *choice.refresh + (k == 6 ? 1 : 0);
        report.ustNs = blankTime(*choice.refresh);
        reports.push_back(report);
    }
    tracker.passStarting(stampAt(11), blankTime(11) + 500000);
    PresentFigures figures = tracker.figures();
    figures.blankSource = QStringLiteral("X11 Present");
    figures.refreshHz = 60;
    figures.droppedFrames = 2;
    const QStringList lines = presentFigureLines(figures);
    // In the user's words: no source names, no counters of the machinery.
    const QStringList expected = {
        QStringLiteral("Screen refresh rate: 60.00 Hz"),
        QStringLiteral("Pictures shown late: 1 of 10 (10.0 %)"),
        QStringLiteral("How late: as the screen reports it"),
        QStringLiteral("Eye order corrected: 1 times"),
        QStringLiteral("Video frames: 5 decoded, 2 dropped"),
        QStringLiteral("Time to draw a picture: 5.00 ms usually, 10.00 ms at the slowest"),
    };
    QCOMPARE(lines, expected);
    const QString log = presentFigureLogLine(figures);
    QVERIFY2(log.contains(QStringLiteral("presents 10, late 1, eye corrections 1")),
             qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("decoded 5, dropped 2")));
    // The technical detail is in the log.
    QVERIFY2(log.contains(QStringLiteral("blank source X11 Present, present times scripted "
                                         "reports")) &&
                 log.contains(QStringLiteral("rejected reports 0")),
             qPrintable(log));

    // Where the screen does not report its presents, and where nothing has played yet.
    figures.presentsReported = false;
    QCOMPARE(presentFigureLines(figures).value(2),
             QStringLiteral("How late: estimated (the screen does not report it)"));
    figures.refreshHz = 0;
    QCOMPARE(presentFigureLines(figures).value(0),
             QStringLiteral("Screen refresh rate: cannot be measured on this system"));
    figures.blankSource.clear();
    QCOMPARE(presentFigureLines(figures).value(0),
             QStringLiteral("Screen refresh rate: measured while a video plays"));

    // A new playback counts from zero.
    tracker.reset();
    const QStringList fresh = presentFigureLines(tracker.figures());
    QVERIFY(fresh.contains(QStringLiteral("Pictures shown late: 0 of 0")));
    QVERIFY(fresh.contains(
        QStringLiteral("Time to draw a picture: 0.00 ms usually, 0.00 ms at the slowest")));
}

void TestPresentFeedback::costQuantiles()
{
    PresentCost cost;
    QCOMPARE(cost.quantile(0.5), 0);
    for (int i = 1; i <= 100; ++i)
        cost.add(i);
    QCOMPARE(cost.quantile(0.5), 50);
    QCOMPARE(cost.quantile(0.99), 99);
    QCOMPARE(cost.quantile(1.0), 100);
    // Only the newest samples count once the window is full.
    for (std::size_t i = 0; i < PresentCost::kSamples; ++i)
        cost.add(7);
    QCOMPARE(cost.count(), PresentCost::kSamples);
    QCOMPARE(cost.quantile(0.99), 7);
}

void TestPresentFeedback::recorderTakesOnlyConsecutiveBlanks()
{
    DisplayCheckRecorder recorder;
    recorder.addStamp(stampAt(1));
    recorder.addStamp(stampAt(1)); // the same blank seen by two passes
    recorder.addStamp(stampAt(2));
    recorder.addStamp(stampAt(4)); // a blank no pass saw: no interval across it
    recorder.addStamp(stampAt(5));
    BlankStamp otherRun = stampAt(6);
    otherRun.run = 2;
    recorder.addStamp(otherRun); // a restarted monitor's counter means nothing to the old one
    recorder.addStamp(BlankStamp{});
    const std::vector<std::int64_t> expected = {kPeriod, kPeriod};
    QCOMPARE(recorder.intervals(), expected);
}

void TestPresentFeedback::displayCheckVerdicts_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("followsDisplay");
    QTest::addColumn<double>("jitterMs");
    QTest::addColumn<double>("hz");
    QTest::addColumn<double>("nominal");
    QTest::addColumn<int>("intervals");
    QTest::addColumn<int>("late");
    QTest::addColumn<QString>("verdict");
    const QString present = QStringLiteral("X11 Present");
    // A steady 120 Hz screen is fit; a steady 60 Hz one is not, however steady.
    QTest::newRow("steady 120 Hz")
        << present << true << 0.2 << 120.0 << 120.0 << 1199 << 0
        << QStringLiteral("Fit for shutter glasses: 120.00 Hz blanks from X11 Present (60.00 Hz "
                          "for each eye), steady within 0.20 ms (standard deviation), no late "
                          "present in 600.");
    QTest::newRow("steady 60 Hz")
        << present << true << 0.2 << 60.0 << 60.0 << 599 << 0
        << QStringLiteral("Not fit for shutter glasses: the display refreshes at 60.00 Hz, and "
                          "shutter glasses need 90 to 240 Hz (each eye sees every other refresh: "
                          "30.00 Hz would flicker).");
    QTest::newRow("steady 90 Hz, the lowest fit")
        << present << true << 0.2 << 90.0 << 90.0 << 899 << 0
        << QStringLiteral("Fit for shutter glasses: 90.00 Hz blanks from X11 Present (45.00 Hz "
                          "for each eye), steady within 0.20 ms (standard deviation), no late "
                          "present in 600.");
    QTest::newRow("360 Hz")
        << present << true << 0.05 << 360.0 << 360.0 << 3599 << 0
        << QStringLiteral("Not fit for shutter glasses: the display refreshes at 360.00 Hz, "
                          "faster than the 90 to 240 Hz that shutter glasses follow.");
    QTest::newRow("jittery 120 Hz")
        << present << true << 3.0 << 120.0 << 120.0 << 1199 << 0
        << QStringLiteral("Not fit for shutter glasses: the interval between blanks varies by "
                          "3.00 ms (standard deviation; at most 1 ms).");
    QTest::newRow("missing") << QString() << true << 0.0 << 60.0 << 60.0 << 0 << 0
                             << QStringLiteral("Not fit for shutter glasses: no vertical blanks "
                                               "came from the display in ten seconds, so "
                                               "nothing keeps the glasses in step.");
    QTest::newRow("too few blanks") << present << true << 0.0 << 60.0 << 60.0 << 5 << 0
                                    << QStringLiteral("Not fit for shutter glasses: no vertical "
                                                      "blanks came from the display in ten "
                                                      "seconds, so nothing keeps the glasses in "
                                                      "step.");
    QTest::newRow("timer") << QStringLiteral("paced timer") << false << 0.0 << 120.0 << 120.0
                           << 1199 << 0
                           << QStringLiteral("Not fit for shutter glasses: the blanks came from "
                                             "a timer (paced timer), not from the display, so the "
                                             "glasses would drift out of step.");
    // The rate's meaning for the glasses beside the late presents.
    QTest::newRow("wrong rate, late presents")
        << present << true << 0.2 << 100.0 << 120.0 << 999 << 3
        << QStringLiteral("Not fit for shutter glasses: the display refreshes at 100.00 Hz, more "
                          "than 10 % away from its nominal 120.00 Hz; 3 of 600 presents reached "
                          "the screen late.");
    QTest::newRow("60 Hz and late presents")
        << present << true << 0.2 << 60.0 << 60.0 << 599 << 2
        << QStringLiteral("Not fit for shutter glasses: the display refreshes at 60.00 Hz, and "
                          "shutter glasses need 90 to 240 Hz (each eye sees every other refresh: "
                          "30.00 Hz would flicker); 2 of 600 presents reached the screen late.");
}

// The intervals come through the recorder, from a stand-in blank source's stamps at the rate.
void TestPresentFeedback::displayCheckVerdicts()
{
    QFETCH(QString, source);
    QFETCH(bool, followsDisplay);
    QFETCH(double, jitterMs);
    QFETCH(double, hz);
    QFETCH(double, nominal);
    QFETCH(int, intervals);
    QFETCH(int, late);
    QFETCH(QString, verdict);
    DisplayCheckResult result;
    result.blankSource = source;
    result.sourceFollowsDisplay = followsDisplay;
    result.nominalHz = nominal;
    result.presents = 600;
    result.latePresents = late;
    // Alternating deviations of ±jitter give a standard deviation of about the jitter itself.
    const auto period = std::int64_t(1e9 / hz);
    DisplayCheckRecorder recorder;
    BlankStamp stamp;
    stamp.valid = intervals > 0;
    stamp.run = 1;
    stamp.timeNs = 1'000'000'000;
    for (int i = 0; i <= intervals && intervals > 0; ++i) {
        recorder.addStamp(stamp);
        ++stamp.counter;
        stamp.timeNs += period + std::int64_t((i % 2 ? 1 : -1) * jitterMs * 1e6);
    }
    result.intervalsNs = recorder.intervals();
    QCOMPARE(int(result.intervalsNs.size()), intervals);
    QCOMPARE(displayCheckVerdict(result), verdict);
}

QTEST_GUILESS_MAIN(TestPresentFeedback)
#include "test_present_feedback.moc"
