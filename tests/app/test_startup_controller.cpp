#include "app_setup.h"
#include "capture_window.h"
#include "generated_clip.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "pair_follower.h"
#include "playback_model.h"
#include "player_settings.h"
#include "recent_files.h"
#include "resume_store.h"
#include "settings_home.h"
#include "standalone_video_window.h"
#include "startup_controller.h"
#include "status_line.h"
#include "wait_limits.h"
#include "window_placement.h"

#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>
#include <optional>

// Calls a function for every event of the objects it watches.
class EventRecorder : public QObject {
public:
    explicit EventRecorder(std::function<void(QObject *, QEvent *)> record)
        : m_record(std::move(record))
    {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        m_record(watched, event);
        return false;
    }

private:
    std::function<void(QObject *, QEvent *)> m_record;
};

// The deferred steps of start-up, in process with the real windows.
class TestStartupController : public QObject {
    Q_OBJECT

    static QString urlOf(MainWindow *control)
    {
        auto *field = control->findChild<QLineEdit *>("urlEdit");
        return field ? field->text() : QString("(no urlEdit)");
    }

private slots:
    void handoffBeforeTheControlWindowIsOpenedOnceItExists()
    {
        StandaloneVideoWindow video;
        StartupController startup(&video, QString());
        startup.start();
        const QRect area = video.screen()->availableGeometry();
        // Half the screen here (the least size is smaller).
        QCOMPARE(video.size(), QSize(area.width() / 2, area.height() / 2));
        QCOMPARE(video.size(), defaultVideoSize(area));
        // The control window only comes on the first event-loop turn.
        QVERIFY(!startup.controlWindow());
        startup.handleHandoff("https://example.com/early");
        startup.handleHandoff("https://example.com/latest");
        QTRY_VERIFY(startup.controlWindow());
        MainWindow *control = startup.controlWindow();
        QVERIFY(control->isVisible());
        // The latest early hand-off wins and is opened through the control window.
        QTRY_COMPARE(urlOf(control), QString("https://example.com/latest"));
        // The control window takes the video window's width.
        QTRY_COMPARE(control->width(), video.width());
    }

    void theWindowsShowOnceWhereTheyStay_data()
    {
        QTest::addColumn<bool>("remembered");
        QTest::newRow("where the pair was left") << true;
        QTest::newRow("first start, at the default place") << false;
    }

    void theWindowsShowOnceWhereTheyStay()
    {
        QFETCH(bool, remembered);
        const QScreen *screen = QGuiApplication::primaryScreen();
        const QRect area = screen->availableGeometry();
        const QRect left(area.x() + 150, area.y() + 120, 480, 270);
        if (remembered)
            PlayerSettings::setPairPlace(
                {left, screen->name(), screen->geometry(), screen->devicePixelRatio()});
        else
            clearSettings();
        StandaloneVideoWindow video;
        StartupController startup(&video, QString());
        // Every place each window is shown or moved to, from its first show on.
        QList<QRect> videoPlaces;
        QList<QRect> controlPlaces;
        EventRecorder recorder([&](QObject *watched, QEvent *event) {
            if (event->type() != QEvent::Show && event->type() != QEvent::Move)
                return;
            if (watched == &video)
                videoPlaces.append(video.geometry());
            else if (startup.controlWindow() && watched == startup.controlWindow())
                controlPlaces.append(startup.controlWindow()->geometry());
        });
        video.installEventFilter(&recorder);
        startup.start();
        const QRect shown = video.geometry();
        if (remembered)
            QCOMPARE(shown, left);
        QTRY_VERIFY(startup.controlWindow());
        MainWindow *control = startup.controlWindow();
        control->installEventFilter(&recorder);
        QCOMPARE(control->geometry(),
                 QRect(shown.x(), shown.bottom() + 1 + 8, shown.width(), control->height()));
        QVERIFY(QTest::qWaitForWindowExposed(control));
        QVERIFY(QTest::qWaitForWindowExposed(&video));
        // The placement that follows once both are on the screen moves neither.
        auto *follower = control->findChild<PairFollower *>();
        QVERIFY(follower);
        QTRY_VERIFY(follower->started());
        QCoreApplication::processEvents();
        QCOMPARE(video.geometry(), shown);
        for (const QRect &place : videoPlaces)
            QCOMPARE(place, shown);
        for (const QRect &place : controlPlaces)
            QCOMPARE(place.topLeft(), QPoint(shown.x(), shown.bottom() + 1 + 8));
        clearSettings();
    }

    void startupFileWaitsForTheEngine()
    {
        StandaloneVideoWindow video;
        QTemporaryDir dir;
        const QString clip = dir.filePath("clip.mkv");
        QFile(clip).open(QIODevice::WriteOnly);
        StartupController startup(&video, clip);
        QSignalSpy ready(&video, &MpvVideoWindow::glReady);
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        QVERIFY(ready.count() > 0 || ready.wait(kEventWaitMs));
        QTRY_COMPARE(urlOf(startup.controlWindow()), clip);
        // Later hand-offs go straight to the control window.
        startup.handleHandoff("https://example.com/later");
        QTRY_COMPARE(urlOf(startup.controlWindow()), QString("https://example.com/later"));
    }

    void aLocalStartupFileOpensFirstAndTheControlsFollowIt()
    {
        QTemporaryDir dir;
        const QString clip = dir.filePath("start.mkv");
        QString error;
        QVERIFY2(makeClip(clip, "testsrc=s=160x90:r=25:d=20[v]", &error), qPrintable(error));
        ResumeStore(ResumeStore::defaultPath()).remember(clip, 12.0, 20.0);
        StandaloneVideoWindow video;
        StartupController startup(&video, clip);
        std::optional<bool> controlsWhenOpening;
        connect(video.playback(), &PlaybackModel::statusChanged, this, [&](PlayerStatus status) {
            if (status == PlayerStatus::Opening && !controlsWhenOpening)
                controlsWhenOpening = startup.controlWindow() != nullptr;
        });
        QSignalSpy resumed(video.playback(), &PlaybackModel::resumedAt);
        startup.start();
        QTRY_VERIFY_WITH_TIMEOUT(video.playback()->mediaLoaded(), kEventWaitMs);
        // The file began to open as soon as the engine could render, before the controls.
        QCOMPARE(controlsWhenOpening, std::optional<bool>(false));
        MainWindow *control = startup.controlWindow();
        QVERIFY(control);
        QCOMPARE(urlOf(control), clip);
        // The controls heard all of it: the file's status, its place in the recent files and
        // the place it was left.
        auto *status = control->findChild<QLabel *>("statusLabel");
        QVERIFY(status);
        QTRY_VERIFY(status->text() == "File opened" || status->text() == "start.mkv");
        QTRY_VERIFY(RecentFiles(RecentFiles::defaultPath()).entries().contains(clip));
        QTRY_COMPARE(resumed.count(), 1);
        QTRY_VERIFY(qAbs(video.playback()->position() - 12.0) < 1.0);
    }

    // A fresh start with a file that is not there says so in the status line and on the
    // picture, wrapped inside a narrow window, in place of "Drop a video here".
    void aMissingStartupFileIsSaidOnThePicture()
    {
        QTemporaryDir dir;
        const QString missing =
            dir.filePath("a rather long holiday film name that will not fit on one line.mkv");
        WithOwnModel<CaptureWindow> video;
        StartupController startup(&video, missing);
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        const QString sentence =
            "File not found: a rather long holiday film name that will not fit on one line.mkv";
        auto *status = startup.controlWindow()->findChild<StatusLine *>("statusLabel");
        QVERIFY(status);
        QTRY_COMPARE(status->fullText(), sentence);
        QCOMPARE(video.playback()->statusText(), sentence);
        // The pair at its first place first (the control window 30 px above the screen's
        // bottom): that place gives the picture at least the controls' width.
        const QRect area = video.screen()->availableGeometry();
        QTRY_COMPARE(startup.controlWindow()->geometry().bottom() + 30, area.bottom() - 1);
        // Narrowed: the pair keeps the picture at least as wide as the controls, still far
        // narrower than the sentence.
        video.resize(300, 200);
        QTRY_VERIFY(video.width() < 500);
        video.captures.clear();
        video.wanted = 1;
        video.requestUpdate();
        QTRY_COMPARE(video.captures.size(), 1);
        const QImage picture = video.captures.first().image;
        // The sentence's warm colour, not the hint's grey; nothing of it at the side edges.
        auto isText = [](QRgb c) {
            return qRed(c) > 120 && qBlue(c) < qRed(c) - 40;
        };
        int rows = 0;
        for (int y = 0; y < picture.height(); ++y) {
            bool textInRow = false;
            for (int x = 0; x < picture.width(); ++x) {
                if (!isText(picture.pixel(x, y)))
                    continue;
                textInRow = true;
                QVERIFY2(x >= 8 && x < picture.width() - 8, qPrintable(QString::number(x)));
            }
            rows += textInRow;
        }
        // Two lines or more of 18 px text (one line has fewer than 20 rows with text in them).
        QVERIFY2(rows > 24, qPrintable(QString::number(rows)));
    }

    void aHandoffBringsBothWindowsBack()
    {
        StandaloneVideoWindow video;
        StartupController startup(&video, QString());
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        MainWindow *control = startup.controlWindow();
        QVERIFY(QTest::qWaitForWindowExposed(control, kEventWaitMs));
        control->showMinimized();
        video.showMinimized();
        QTRY_VERIFY(control->isMinimized());
        // A bare hand-off (a second start with a link already open, say) only asks to come
        // forward.
        startup.handleHandoff(QString());
        QTRY_VERIFY(!control->isMinimized());
        QVERIFY(control->isVisible());
        QTRY_VERIFY(!video.windowStates().testFlag(Qt::WindowMinimized));
        QVERIFY(video.isVisible());
    }

    void hidingTheVideoWindowQuits()
    {
        StandaloneVideoWindow video;
        StartupController startup(&video, QString());
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        QTimer::singleShot(0, &video, [&] { video.hide(); });
        // quit() ends a running event loop with 0; run one to see it happen.
        QTimer::singleShot(5000, qApp, [] { QCoreApplication::exit(7); });
        QCOMPARE(QCoreApplication::exec(), 0);
    }
};

TV_UI_TEST_MAIN(TestStartupController, prepareOpenGlDefaults())
#include "test_startup_controller.moc"
