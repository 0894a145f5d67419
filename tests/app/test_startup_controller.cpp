#include "app_setup.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "settings_home.h"
#include "startup_controller.h"

#include <QLineEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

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
        MpvVideoWindow video;
        StartupController startup(&video, QString());
        startup.start();
        const QRect area = video.screen()->availableGeometry();
        QCOMPARE(video.size(), QSize(area.width() / 2, area.height() / 2));
        QCOMPARE(video.x(), area.x() + (area.width() - area.width() / 2) / 2);
        QCOMPARE(video.y(), area.y() + (area.height() - area.height() / 2) / 2 - 120);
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

    void startupFileWaitsForTheEngine()
    {
        MpvVideoWindow video;
        QTemporaryDir dir;
        const QString clip = dir.filePath("clip.mkv");
        QFile(clip).open(QIODevice::WriteOnly);
        StartupController startup(&video, clip);
        QSignalSpy ready(&video, &MpvVideoWindow::glReady);
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        QVERIFY(ready.count() > 0 || ready.wait(15000));
        QTRY_COMPARE(urlOf(startup.controlWindow()), clip);
        // Later hand-offs go straight to the control window.
        startup.handleHandoff("https://example.com/later");
        QTRY_COMPARE(urlOf(startup.controlWindow()), QString("https://example.com/later"));
    }

    void aHandoffBringsBothWindowsBack()
    {
        MpvVideoWindow video;
        StartupController startup(&video, QString());
        startup.start();
        QTRY_VERIFY(startup.controlWindow());
        MainWindow *control = startup.controlWindow();
        QVERIFY(QTest::qWaitForWindowExposed(control));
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
        MpvVideoWindow video;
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
