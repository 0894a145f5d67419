#include "cast_phone.h"
#include "control_widgets.h"
#include "dongle_widgets.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "overlay_message.h"
#include "player_commands.h"
#include "settings_home.h"
#include "standalone_video_window.h"
#include "stereo_controller.h"
#include "sync_output.h"
#include "tv_websocket_server.h"
#include "wait_limits.h"

#include <QMenu>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(StereoMode)

// Whoever asks for a 3D mode (the dongle arriving, the phone, the selector), the 3D controller
// ends with one value, and every reader shows that value: the video window and its sync output,
// the selector and the anaglyph's mix, the stored setting. The control window on the offscreen
// platform with a real, never shown, video window; the phone is a real WebSocket client.
class TstStereoReaders : public QObject {
    Q_OBJECT

    std::unique_ptr<StandaloneVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;
    ControlWidgets c;

    QString overlayText() const
    {
        return m_video->overlay() && m_video->overlay()->label()
                   ? m_video->overlay()->label()->text()
                   : QString();
    }

    void everyReaderShows(StereoMode mode)
    {
        const StereoController *stereo = m_window->stereoController();
        QCOMPARE(stereo->mode(), mode);
        QCOMPARE(m_video->stereoMode(), stereoModeNumber(mode));
        QCOMPARE(m_video->syncOutput()->syncEnabled(), isFrameSequential(mode));
        QCOMPARE(c.cb3dMode->currentData().toString(), stereoModeCode(mode));
        QCOMPARE(m_window->findChild<QComboBox *>("cbAnaglyph")->isVisibleTo(m_window.get()),
                 mode == StereoMode::Anaglyph);
        QCOMPARE(m_window->findChild<QWidget *>("advanceBox")->isVisibleTo(m_window.get()),
                 isFrameSequential(mode));
        QCOMPARE(storedSetting("player/3dMode").toString(), stereoModeCode(mode));
    }

private slots:
    void init()
    {
        clearSettings();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Avahi"));
        QTest::ignoreMessage(QtWarningMsg, "Failed to register mDNS service");
        m_video = std::make_unique<StandaloneVideoWindow>();
        m_window = std::make_unique<MainWindow>(m_video.get());
        c = ControlWidgets::of(*m_window);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }

    void cleanup()
    {
        m_window.reset();
        m_video.reset();
        c = ControlWidgets();
    }

    void sources_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<StereoPacking>("filePacking");
        QTest::addColumn<StereoMode>("mode");
        QTest::addColumn<QString>("overlay");
        using M = StereoMode;
        using P = StereoPacking;
        QTest::newRow("dongle arrives") << "dongle" << P::Mono << M::SideBySide << "3D Mode: SBS";
        // The glasses come on in the packing of the file that is open.
        QTest::newRow("dongle arrives, top-bottom file")
            << "dongle" << P::TopBottom << M::TopBottom << "3D Mode: TB";
        // The link opening asks first; the plug report then changes nothing more.
        QTest::newRow("dongle link asks") << "link" << P::Mono << M::SideBySide << "3D Mode: SBS";
        QTest::newRow("phone") << "phone" << P::Mono << M::TopBottom << "3D Mode: Top-Bottom";
        QTest::newRow("selector") << "selector" << P::Mono << M::TopBottom << "3D Mode: TB";
        QTest::newRow("selector, anaglyph")
            << "selector" << P::Mono << M::Anaglyph << "3D Mode: RB";
    }

    void sources()
    {
        QFETCH(QString, source);
        QFETCH(StereoPacking, filePacking);
        QFETCH(StereoMode, mode);
        QFETCH(QString, overlay);
        StereoLayout layout;
        layout.packing = filePacking;
        m_window->stereoController()->setLayout(layout, StereoChange::File);
        QCOMPARE(m_window->stereoController()->mode(), StereoMode::Off);
        // A fresh start in OFF: no glasses, so no timing for them.
        QVERIFY(!m_window->findChild<QWidget *>("advanceBox")->isVisibleTo(m_window.get()));

        if (source == "dongle") {
            emit m_video->donglePluggedChanged(true);
        } else if (source == "link") {
            emit m_video->stereoOutputRequested();
            emit m_video->donglePluggedChanged(true);
        } else if (source == "phone") {
            CastPhone phone;
            QVERIFY(phone.open(m_window->findChild<TvWebSocketServer *>()->listeningPort()));
            phone.send("setMode3D", {{"mode", stereoModeNumber(mode)}});
            QTRY_COMPARE_WITH_TIMEOUT(m_window->stereoController()->mode(), mode, kEventWaitMs);
        } else {
            c.cb3dMode->setCurrentIndex(c.cb3dMode->findData(stereoModeCode(mode)));
        }
        everyReaderShows(mode);
        QCOMPARE(overlayText(), overlay);
        QCOMPARE(m_video->stereoLayout(), layout);
    }

    // The readers follow the per-eye settings too, and the E key asks the same writer.
    void swapAndDepthReachTheWindow()
    {
        c.cb3dMode->setCurrentIndex(c.cb3dMode->findData("rb"));
        QTest::keyClick(m_window.get(), Qt::Key_E);
        QTest::keyClick(m_window.get(), Qt::Key_BracketRight);
        QTest::keyClick(m_window.get(), Qt::Key_Semicolon);
        const StereoSettings &now = m_window->stereoController()->settings();
        QVERIFY(now.swapEyes);
        QCOMPARE(now.convergence, 2);
        QCOMPARE(now.subtitleDepth, -2);
        QCOMPARE(m_video->swapEyes(), true);
        QCOMPARE(m_video->convergence(), 2);
        QCOMPARE(m_video->subtitleDepth(), -2);
        QCOMPARE(overlayText(), QString("Subtitle depth: -2"));
        QCOMPARE(storedSetting("player/swapEyes").toBool(), true);

        // The dongle leaving takes the output off; the eyes' settings stay with the file.
        emit m_video->donglePluggedChanged(false);
        everyReaderShows(StereoMode::Off);
        QCOMPARE(m_video->convergence(), 2);
    }

    // The menu's two 3D entries are actions of the table too: the same writer, the window and
    // the store follow, and the ticks show the writer's value each time the menu opens.
    void menuEntriesAskTheSameWriter()
    {
        auto *menu = m_window->findChild<QMenu *>("playbackMenu");
        QVERIFY(menu);
        QAction *stored = menu->findChild<QAction *>("storedFrameAction");
        QAction *parity = menu->findChild<QAction *>("rightEyeOnEvenLinesAction");
        QVERIFY(stored && parity);
        QVERIFY(!stored->isChecked());
        stored->trigger();
        parity->trigger();
        const StereoSettings &now = m_window->stereoController()->settings();
        QVERIFY(now.showStoredFrame);
        QVERIFY(now.rightOnEvenLines);
        QVERIFY(m_video->showStoredFrame());
        QVERIFY(!m_video->leftOnEvenLines());
        QCOMPARE(storedSetting("player/interleaveParity").toInt(), 1);
        // A setting with a tick of its own: nothing said over the picture.
        QCOMPARE(overlayText(), QString());

        m_window->playerCommands()->perform(PlayerAction::SetRightEyeOnEvenLines,
                                            CommandSource::Key, 0);
        emit menu->aboutToShow();
        parity = menu->findChild<QAction *>("rightEyeOnEvenLinesAction");
        QVERIFY(parity && !parity->isChecked());
        QVERIFY(menu->findChild<QAction *>("storedFrameAction")->isChecked());
        QVERIFY(m_video->leftOnEvenLines());
        QCOMPARE(storedSetting("player/interleaveParity").toInt(), 0);
    }
};

TV_UI_TEST_MAIN(TstStereoReaders, )
#include "tst_stereo_readers.moc"
