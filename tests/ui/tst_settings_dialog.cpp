// The settings dialog with the real engine: the menu entry and Ctrl+, open it; each setting
// reaches the engine (read back from it), the 3D controller or the store, and shows in what plays
// next; a refused value is said under the fields and loses nothing; a restart keeps them all.

#include "control_widgets.h"
#include "file_stereo.h"
#include "main_window.h"
#include "media_tracks.h"
#include "mpv_engine.h"
#include "mpv_video_window.h"
#include "playback_menu.h"
#include "playback_model.h"
#include "playback_settings.h"
#include "player_commands.h"
#include "player_preferences.h"
#include "settings_dialog.h"
#include "settings_home.h"
#include "shown_video_window.h"
#include "standalone_video_window.h"
#include "stereo_controller.h"
#include "wait_limits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

class TstSettingsDialog : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Two audio tracks (eng, ger) and two subtitle tracks (eng, fre); the first of each is the
    // file's default.
    QString m_tracks;
    QString m_topBottom;
    std::unique_ptr<MpvVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;

    static bool ffmpeg(const QStringList &arguments)
    {
        QProcess process;
        process.start("ffmpeg",
                      QStringList{"-hide_banner", "-loglevel", "error", "-y"} + arguments);
        return process.waitForFinished(60000) && process.exitCode() == 0;
    }

    static bool writeText(const QString &path, const QByteArray &text)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
    }

    void createPair()
    {
        m_video = std::make_unique<StandaloneVideoWindow>();
        m_video->setPosition(40, 40);
        QVERIFY(showAndWaitForGl(*m_video));
        m_window = std::make_unique<MainWindow>(m_video.get());
        m_window->move(40, 260);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
        // A machine with sound: without a device the engine gives up the audio track it chose.
        m_video->playback()->engine()->setString("ao", "null");
    }

    void closePair()
    {
        m_window.reset();
        m_video.reset();
    }

    PlaybackModel *playback() const { return m_video->playback(); }
    QString engine(const char *property) const { return playback()->engineProperty(property); }

    QString selectedLanguage(const QString &type) const
    {
        for (const MediaTrack &track : playback()->tracks())
            if (track.type == type && track.selected)
                return track.language;
        return QString();
    }

    void openTracks()
    {
        const quint64 before = playback()->loadCount();
        m_window->openMedia(m_tracks);
        // This load, not the file that was open before.
        QTRY_VERIFY(playback()->loadCount() != before && !playback()->isOpening() &&
                    playback()->mediaLoaded() && !selectedLanguage("audio").isEmpty());
    }

    // Runs body while the dialog that opened modally is up, then closes it with its ✕.
    static void whileModal(const std::function<void()> &open,
                           const std::function<void(SettingsDialog *)> &body)
    {
        bool done = false;
        QTimer poll;
        poll.setInterval(10);
        connect(&poll, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<SettingsDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            poll.stop();
            body(dialog);
            dialog->findChild<QPushButton *>("aboutCloseBtn")->click();
            done = true;
        });
        poll.start();
        open();
        QTRY_VERIFY(done);
    }

    static void type(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(writeText(m_dir.filePath("en.srt"), "1\n00:00:00,000 --> 00:00:05,000\nHello\n"));
        QVERIFY(writeText(m_dir.filePath("fr.srt"), "1\n00:00:00,000 --> 00:00:05,000\nBonjour\n"));
        m_tracks = m_dir.filePath("tracks.mkv");
        QVERIFY(ffmpeg({"-f",
                        "lavfi",
                        "-i",
                        "testsrc2=s=320x180:r=25:d=4",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=f=440:d=4",
                        "-f",
                        "lavfi",
                        "-i",
                        "sine=f=880:d=4",
                        "-i",
                        m_dir.filePath("en.srt"),
                        "-i",
                        m_dir.filePath("fr.srt"),
                        "-map",
                        "0",
                        "-map",
                        "1",
                        "-map",
                        "2",
                        "-map",
                        "3",
                        "-map",
                        "4",
                        "-c:v",
                        "ffv1",
                        "-c:a",
                        "pcm_s16le",
                        "-c:s",
                        "srt",
                        "-metadata:s:a:0",
                        "language=eng",
                        "-metadata:s:a:1",
                        "language=ger",
                        "-metadata:s:s:0",
                        "language=eng",
                        "-metadata:s:s:1",
                        "language=fre",
                        "-disposition:a:0",
                        "default",
                        "-disposition:s:0",
                        "default",
                        m_tracks}));
        m_topBottom = m_dir.filePath("film.mkv");
        QVERIFY(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=320x360:r=25:d=2", "-metadata:s:v:0",
                        "stereo_mode=top_bottom", "-c:v", "ffv1", m_topBottom}));
        // The user's Pictures folder, where a screenshot goes when its own folder fails.
        QVERIFY(writeText(qEnvironmentVariable("XDG_CONFIG_HOME") + "/user-dirs.dirs",
                          "XDG_PICTURES_DIR=\"" + m_dir.filePath("Pictures").toUtf8() + "\"\n"));
        QVERIFY(QDir().mkpath(m_dir.filePath("Pictures")));
        QCOMPARE(QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
                 m_dir.filePath("Pictures"));
        clearSettings();
    }

    void cleanup() { closePair(); }

    void menuEntryAndKeyOpenTheDialog()
    {
        createPair();
        auto *menu = m_window->findChild<PlaybackMenu *>();
        QVERIFY(menu);
        menu->rebuild();
        QAction *entry = menu->menu()->findChild<QAction *>("settingsAction");
        QVERIFY(entry);
        QString shownAnaglyph;
        whileModal([&] { entry->trigger(); },
                   [&](SettingsDialog *dialog) {
                       shownAnaglyph =
                           dialog->findChild<QComboBox *>("anaglyphCombo")->currentText();
                   });
        QCOMPARE(shownAnaglyph, QString("Simple"));
        bool opened = false;
        whileModal(
            [&] {
                m_window->activateWindow();
                QTest::keyClick(m_window->windowHandle(), Qt::Key_Comma, Qt::ControlModifier);
            },
            [&](SettingsDialog *) { opened = true; });
        QVERIFY(opened);
    }

    void eachSettingTakesEffectAndARestartKeepsIt()
    {
        createPair();
        auto *preferences = m_window->findChild<PlayerPreferences *>();
        QVERIFY(preferences);
        // Without a choice of its own the file's defaults play: English sound and subtitles.
        openTracks();
        QCOMPARE(selectedLanguage("audio"), QString("eng"));
        QCOMPARE(selectedLanguage("sub"), QString("eng"));

        auto dialog = std::make_unique<SettingsDialog>(preferences, m_window.get());
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get(), kEventWaitMs));
        auto *audio = dialog->findChild<QLineEdit *>("audioLanguagesEdit");
        auto *subtitles = dialog->findChild<QLineEdit *>("subtitleLanguagesEdit");
        auto *hardware = dialog->findChild<QCheckBox *>("hardwareDecodingBox");
        auto *output = dialog->findChild<QComboBox *>("outputFor3DCombo");
        auto *anaglyph = dialog->findChild<QComboBox *>("anaglyphCombo");
        auto *folder = dialog->findChild<QLineEdit *>("screenshotFolderEdit");
        auto *playNext = dialog->findChild<QCheckBox *>("playNextBox");
        auto *problem = dialog->findChild<QLabel *>("settingsProblem");
        QVERIFY(audio && subtitles && hardware && output && anaglyph && folder && playNext &&
                problem);

        type(audio, "ger, eng");
        // Return takes the field; the dialog stays.
        QVERIFY(dialog->isVisible());
        QTRY_COMPARE(engine("alang"), QString("ger,eng"));
        type(subtitles, "fre");
        QTRY_COMPARE(engine("slang"), QString("fre"));
        // The engine picks tracks as a file opens: the file playing keeps its tracks.
        QCOMPARE(selectedLanguage("audio"), QString("eng"));

        const bool machineChoice = hardware->isChecked();
        hardware->click();
        QTRY_COMPARE(engine("hwdec"), QString(machineChoice ? "no" : "auto-safe"));
        hardware->click();
        QTRY_COMPARE(engine("hwdec"), QString(machineChoice ? "auto-safe" : "no"));
        hardware->setChecked(true);
        QTRY_COMPARE(engine("hwdec"), QString("auto-safe"));

        anaglyph->setCurrentIndex(anaglyph->findText("Dubois"));
        QCOMPARE(m_window->stereoController()->settings().anaglyph, AnaglyphStyle::Dubois);
        QCOMPARE(m_window->findChild<QComboBox *>("cbAnaglyph")->currentData().toString(),
                 QString("dubois"));
        output->setCurrentIndex(output->findData("rb"));

        const QString shots = m_dir.filePath("shots");
        type(folder, shots);
        QVERIFY(!problem->isVisible());
        // A folder that cannot be written is said at once and changes nothing.
        type(folder, "/proc/tandemvue-shots");
        QVERIFY(problem->isVisible());
        QCOMPARE(problem->text(),
                 QString("Screenshots cannot be saved in /proc/tandemvue-shots: /proc cannot be "
                         "written."));
        QCOMPARE(preferences->screenshotFolder(), shots);
        // As are languages that are none: the ones before stay.
        type(audio, QString(4000, QChar('x')));
        QVERIFY(problem->text().contains("Left out “xxxxxxxxxxxxxxxxxxx…”"));
        QCOMPARE(audio->text(), QString("ger, eng"));
        QCOMPARE(engine("alang"), QString("ger,eng"));
        playNext->click();
        dialog.reset();

        // The next file opens in the chosen languages, a 3D file in the chosen output.
        openTracks();
        QCOMPARE(selectedLanguage("audio"), QString("ger"));
        QCOMPARE(selectedLanguage("sub"), QString("fre"));
        FileStereo *fileStereo = m_window->findChild<FileStereo *>();
        QSignalSpy decided(fileStereo, &FileStereo::decided);
        m_window->openMedia(m_topBottom);
        QVERIFY(decided.wait(kEventWaitMs));
        QCOMPARE(ControlWidgets::of(*m_window).cb3dMode->currentText(), QString("RB"));
        QCOMPARE(m_video->stereoMode(), 3);
        // A screenshot goes to the chosen folder, made as it is needed.
        QTRY_VERIFY(playback()->mediaLoaded());
        m_window->playerCommands()->perform(PlayerAction::Screenshot, CommandSource::Key);
        QTRY_COMPARE(QDir(shots).entryList(QDir::Files).size(), 1);
        auto *menu = m_window->findChild<PlaybackMenu *>();
        menu->rebuild();
        QVERIFY(menu->menu()->findChild<QAction *>("playNextAction")->isChecked());

        // A restart: everything is in the settings file, and the new engine has it.
        closePair();
        QVERIFY(PlayerSettings::flush());
        const QSettings file(QSettings().fileName(), QSettings::IniFormat);
        QCOMPARE(file.value("player/audioLanguages").toString(), QString("ger,eng"));
        QCOMPARE(file.value("player/subtitleLanguages").toString(), QString("fre"));
        QCOMPARE(file.value("player/hardwareDecoding").toString(), QString("true"));
        QCOMPARE(file.value("player/outputFor3DFiles").toString(), QString("rb"));
        QCOMPARE(file.value("player/anaglyph").toString(), QString("dubois"));
        QCOMPARE(file.value("player/screenshotFolder").toString(), shots);
        QCOMPARE(file.value("player/playNextInFolder").toString(), QString("true"));
        createPair();
        QTRY_COMPARE(engine("alang"), QString("ger,eng"));
        QTRY_COMPARE(engine("slang"), QString("fre"));
        QTRY_COMPARE(engine("hwdec"), QString("auto-safe"));
        QCOMPARE(m_window->stereoController()->settings().anaglyph, AnaglyphStyle::Dubois);
        SettingsDialog again(m_window->findChild<PlayerPreferences *>(), m_window.get());
        QCOMPARE(again.findChild<QLineEdit *>("audioLanguagesEdit")->text(), QString("ger, eng"));
        QCOMPARE(again.findChild<QLineEdit *>("subtitleLanguagesEdit")->text(), QString("fre"));
        QVERIFY(again.findChild<QCheckBox *>("hardwareDecodingBox")->isChecked());
        QCOMPARE(again.findChild<QComboBox *>("outputFor3DCombo")->currentData().toString(),
                 QString("rb"));
        QCOMPARE(again.findChild<QComboBox *>("anaglyphCombo")->currentText(), QString("Dubois"));
        QCOMPARE(again.findChild<QLineEdit *>("screenshotFolderEdit")->text(),
                 QDir::toNativeSeparators(shots));
        QVERIFY(again.findChild<QCheckBox *>("playNextBox")->isChecked());
        openTracks();
        QCOMPARE(selectedLanguage("audio"), QString("ger"));
    }

    // A stored folder that cannot be written (a disk that went away): the picture is not lost,
    // it goes to the Pictures folder, and the overlay says where and why.
    void unwritableStoredFolderGivesWayToPictures()
    {
        clearSettings();
        storeSetting("player/screenshotFolder", "/proc/tandemvue-shots");
        createPair();
        m_window->openMedia(m_topBottom);
        QTRY_VERIFY(playback()->mediaLoaded());
        QSignalSpy announced(m_window->playerCommands(), &PlayerCommands::announced);
        m_window->playerCommands()->perform(PlayerAction::Screenshot, CommandSource::Key);
        const QDir pictures(m_dir.filePath("Pictures"));
        QTRY_COMPARE(pictures.entryList(QDir::Files).size(), 1);
        const QString name = pictures.entryList(QDir::Files).first();
        const QString sentence =
            QString("Screenshot %1 saved in %2: /proc/tandemvue-shots cannot be written")
                .arg(name, pictures.path());
        // Among the overlay's sentences (the file's 3D mode is said too).
        QTRY_VERIFY(
            std::any_of(announced.cbegin(), announced.cend(), [&](const QList<QVariant> &a) {
                return a.first().toString() == sentence;
            }));
        QCOMPARE(PlaybackSettings::screenshotFolder(), QString("/proc/tandemvue-shots"));
    }
};

TV_UI_TEST_MAIN(TstSettingsDialog, )
#include "tst_settings_dialog.moc"
