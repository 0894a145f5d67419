#include "control_widgets.h"
#include "main_window.h"
#include "mpv_video_window.h"
#include "overlay_message.h"
#include "player_commands.h"
#include "settings_home.h"
#include "standalone_video_window.h"
#include "sync_output.h"
#include "wait_limits.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <memory>

// The control window on the offscreen platform with a real, never shown, video window as its
// partner (no engine, so nothing plays): layout, restore, what each control stores, opening
// rules and the status line.
class TstMainWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshConstruction();
    void namesSizesAndTips();
    void cornersAreTransparent();
    void groupTitleOffsets();
    void restoreAtStart_data();
    void restoreAtStart();
    void modeChangesStoreAndApply();
    void qualityChangeStores();
    void baseAdvanceControls();
    void volumePictureFollowsSlider();
    void volumeAndMuteRestoredAtStart_data();
    void volumeAndMuteRestoredAtStart();
    void urlFieldAndButtons();
    void openMediaRules_data();
    void openMediaRules();
    void dropsOnTheWindow();
    void droppedOnVideoWindow();
    void qualityOnlyForOnlineStreams();
    void longTextsNeverWiden();
    void statusLineAndSpinner();
    void withoutVideoWindow();
    void closeButtonClosesBoth();

private:
    void construct();
    static QImage pictureOf(const QString &path) { return QIcon(path).pixmap(25, 25).toImage(); }

    QTemporaryDir m_media;
    QString m_clip;
    std::unique_ptr<MpvVideoWindow> m_video;
    std::unique_ptr<MainWindow> m_window;
    ControlWidgets c;
};

void TstMainWindow::init()
{
    clearSettings();
    QVERIFY(m_media.isValid());
    QDir(m_media.path()).mkpath("media");
    m_clip = m_media.filePath("media/clip.mkv");
    QFile file(m_clip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("not really a clip");
}

void TstMainWindow::cleanup()
{
    m_window.reset();
    m_video.reset();
    c = ControlWidgets();
}

void TstMainWindow::construct()
{
    m_video = std::make_unique<StandaloneVideoWindow>();
    m_window = std::make_unique<MainWindow>(m_video.get());
    c = ControlWidgets::of(*m_window);
}

void TstMainWindow::freshConstruction()
{
    construct();
    m_window->resize(800, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    // The zero-delay status re-application has run: the two-line form.
    QTRY_COMPARE(c.statusLabel->maximumHeight(),
                 2 * QFontMetrics(c.statusLabel->font()).lineSpacing() + 2);
    QCOMPARE(c.statusLabel->text(), QString("DROP FILES HERE"));
    QCOMPARE(c.statusLabel->fullText(), QString("DROP FILES HERE"));
    const int twoLines = 2 * QFontMetrics(c.statusLabel->font()).lineSpacing() + 2;
    QCOMPARE(c.statusLabel->height(), twoLines);
    QCOMPARE(c.timeLabel->text(), QString("00:00"));
    QCOMPARE(c.durationLabel->text(), QString("00:00"));
    QVERIFY(!c.progressSlider->isEnabled());
    QCOMPARE(c.progressSlider->maximum(), 1000);
    QVERIFY(c.volumeSlider->isEnabled());
    QCOMPARE(c.volumeSlider->value(), 50);
    QCOMPARE(c.volumeIcon->pixmap().toImage(), pictureOf(":/icons/volume50.svg"));
    QCOMPARE(c.cb3dMode->currentText(), QString("OFF"));
    QCOMPARE(c.cbVideoQuality->currentText(), QString("720"));
    QCOMPARE(c.cbVideoQuality->currentIndex(), 5);
    QCOMPARE(c.advanceBox->title(), QString("BASE ADVANCE 0"));
    QCOMPARE(c.qualityBox->title(), QString("VIDEO QUALITY"));
    QCOMPARE(c.modeBox->title(), QString("3D MODE"));
    QVERIFY(c.busySpinner->isHidden());
    QCOMPARE(c.playBtn->icon().pixmap(35, 35).toImage(),
             QIcon(":/icons/play.svg").pixmap(35, 35).toImage());
    QCOMPARE(c.urlEdit->placeholderText(), QString("Insert here video URI or file path"));
    QVERIFY(c.urlEdit->text().isEmpty());
    QVERIFY(m_window->windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(m_window->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(m_window->acceptDrops());
    QCOMPARE(m_window->focusPolicy(), Qt::StrongFocus);
    QVERIFY(!m_window->windowIcon().isNull());
    QVERIFY(!QApplication::windowIcon().isNull());
    // Only the base advance is written back at start; restoring stores nothing else.
    PlayerSettings::flush();
    const QSettings settings;
    QCOMPARE(settings.value("player/baseAdvance").toInt(), 0);
    QVERIFY(settings.contains("player/baseAdvance"));
    QVERIFY(!settings.contains("player/3dMode"));
    QVERIFY(!settings.contains("player/videoQuality"));
    QCOMPARE(m_video->stereoMode(), 0);
    QCOMPARE(m_video->syncOutput()->baseAdvance(), 0);
}

void TstMainWindow::namesSizesAndTips()
{
    construct();
    struct Expect {
        const char *name;
        QSize size;
        const char *tip;
    };
    const Expect buttons[] = {
        {"advPrevBtn", {23, 23}, "Base advance down"},
        {"advNextBtn", {23, 23}, "Base advance up"},
        {"castBtn", {30, 30}, "Show casting information"},
        {"dragBtn", {30, 30}, "Drag window"},
        {"helpBtn", {30, 30}, "About"},
        {"accountBtn", {30, 30}, "Account"},
        {"closeBtn", {30, 30}, "Close"},
        {"openFileBtn", {34, 34}, "Open file…"},
    };
    for (const Expect &e : buttons) {
        auto *button = m_window->findChild<QPushButton *>(e.name);
        QVERIFY2(button, e.name);
        QCOMPARE(button->minimumSize(), e.size);
        QCOMPARE(button->maximumSize(), e.size);
        QCOMPARE(button->toolTip(), QString::fromUtf8(e.tip));
        QVERIFY2(!button->icon().isNull(), e.name);
    }
    // Every control says what it does.
    for (QWidget *control : m_window->findChildren<QWidget *>()) {
        // The selectors' pop-up lists are windows of their own.
        if (control->window() != m_window.get())
            continue;
        if (qobject_cast<QAbstractButton *>(control) || qobject_cast<QAbstractSlider *>(control) ||
            qobject_cast<QComboBox *>(control) || qobject_cast<QLineEdit *>(control))
            QVERIFY2(!control->toolTip().isEmpty(), control->metaObject()->className());
    }
    QCOMPARE(m_window->findChild<QPushButton *>("dragBtn")->cursor().shape(), Qt::OpenHandCursor);
    QCOMPARE(c.advPrevBtn->cursor().shape(), Qt::PointingHandCursor);
    QCOMPARE(c.advPrevBtn->iconSize(), QSize(14, 14));
    QCOMPARE(m_window->findChild<QPushButton *>("helpBtn")->iconSize(), QSize(20, 20));
    for (const char *name : {"root", "statusLabel", "advanceBox", "advSlider", "cb3dMode",
                             "cbVideoQuality", "urlEdit"})
        QVERIFY2(m_window->findChild<QWidget *>(name), name);
    QCOMPARE(c.advSlider->minimum(), 0);
    QCOMPARE(c.advSlider->maximum(), 15);
    QCOMPARE(c.advSlider->pageStep(), 1);
    QCOMPARE(c.advSlider->width(), 86);
    QCOMPARE(c.cbVideoQuality->maximumWidth(), 83);
    QCOMPARE(c.cb3dMode->maximumWidth(), 56);
    QCOMPARE(c.pasteBtn->toolTip(), QString("Paste URL from clipboard"));
    QCOMPARE(c.clearBtn->toolTip(), QString("Clear URL"));
    QCOMPARE(c.pasteBtn->maximumWidth(), 48);
    QCOMPARE(c.playBtn->maximumSize(), QSize(35, 35));
    QCOMPARE(c.volumeSlider->maximumWidth(), 100);
    QCOMPARE(c.busySpinner->maximumSize(), QSize(17, 17));
    QStringList modes, qualities;
    // The lines between the groups have no text and no code.
    for (int i = 0; i < c.cb3dMode->count(); ++i)
        modes << c.cb3dMode->itemText(i) + "=" + c.cb3dMode->itemData(i).toString();
    for (int i = 0; i < c.cb3dMode->count(); ++i)
        if (!c.cb3dMode->itemData(i).toString().isEmpty())
            QVERIFY2(!c.cb3dMode->itemData(i, Qt::ToolTipRole).toString().isEmpty(),
                     qPrintable(c.cb3dMode->itemText(i)));
    for (int i = 0; i < c.cbVideoQuality->count(); ++i)
        qualities << c.cbVideoQuality->itemText(i);
    QCOMPARE(modes, QStringList({"OFF=off", "SBS=sbs", "TB=tb", "RB=rb", "=", "GM=gm", "AB=ab", "=",
                                 "ROWS=rows", "COLS=columns", "CHECK=checkerboard", "=",
                                 "TV SH=tv-sbs-half", "TV SF=tv-sbs-full", "TV TH=tv-tb-half",
                                 "TV TF=tv-tb-full"}));
    QCOMPARE(qualities, QStringList({"audio", "144", "240", "360", "480", "720", "1080", "1440",
                                     "2160", "2560"}));
    QCOMPARE(c.cbVideoQuality->itemData(6).typeId(), QMetaType::Int);
}

void TstMainWindow::cornersAreTransparent()
{
    construct();
    m_window->resize(700, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    QImage image(m_window->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    m_window->render(&image);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(image.pixel(image.width() - 1, image.height() - 1)), 0);
    QCOMPARE(qAlpha(image.pixel(1, image.height() - 2)), 0);
    // The 1 px border is grey; just inside it the dark body.
    const QColor edge = image.pixelColor(image.width() / 2, 0);
    QVERIFY2(edge.red() > 100 && qAbs(edge.red() - edge.blue()) < 10, qPrintable(edge.name()));
    QCOMPARE(image.pixelColor(4, image.height() / 2), QColor(0x00, 0x10, 0x1E));
}

void TstMainWindow::groupTitleOffsets()
{
    construct();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    auto titleLeft = [](QGroupBox *box) {
        QStyleOptionGroupBox option;
        option.initFrom(box);
        option.text = box->title();
        option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
        return box->style()
            ->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box)
            .left();
    };
    const int advance = titleLeft(c.advanceBox);
    const int quality = titleLeft(c.qualityBox);
    QCOMPARE(titleLeft(c.modeBox), quality);
    QVERIFY2(advance - quality == 18, qPrintable(QString("%1 %2").arg(advance).arg(quality)));
    QVERIFY2(quality >= 8 && quality <= 12, qPrintable(QString::number(quality)));
}

void TstMainWindow::restoreAtStart_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<QVariant>("quality");
    QTest::addColumn<QVariant>("advance");
    QTest::addColumn<QString>("modeText");
    QTest::addColumn<int>("modeNumber");
    QTest::addColumn<QString>("qualityText");
    QTest::addColumn<int>("advanceShown");
    QTest::newRow("1080, tb, 7") << QVariant("tb") << QVariant("1080") << QVariant(7) << "TB" << 2
                                 << "1080" << 7;
    QTest::newRow("999 falls back, sbs")
        << QVariant("sbs") << QVariant("999") << QVariant(3) << "SBS" << 1 << "720" << 3;
    QTest::newRow("unknown mode, advance 99")
        << QVariant("3d") << QVariant("audio") << QVariant(99) << "OFF" << 0 << "audio" << 15;
    QTest::newRow("case counts, negative")
        << QVariant("RB") << QVariant("2560") << QVariant(-4) << "OFF" << 0 << "2560" << 0;
    QTest::newRow("rb, text advance")
        << QVariant("rb") << QVariant("144") << QVariant("many") << "RB" << 3 << "144" << 0;
    QTest::newRow("wrong types") << QVariant(QPoint(1, 2)) << QVariant(QPoint(3, 4))
                                 << QVariant(QPoint(5, 6)) << "OFF" << 0 << "720" << 0;
}

void TstMainWindow::restoreAtStart()
{
    QFETCH(QVariant, mode);
    QFETCH(QVariant, quality);
    QFETCH(QVariant, advance);
    QFETCH(QString, modeText);
    QFETCH(int, modeNumber);
    QFETCH(QString, qualityText);
    QFETCH(int, advanceShown);
    {
        PlayerSettings::flush();
        QSettings settings;
        settings.setValue("player/3dMode", mode);
        settings.setValue("player/videoQuality", quality);
        settings.setValue("player/baseAdvance", advance);
    }
    construct();
    QCOMPARE(c.cb3dMode->currentText(), modeText);
    QCOMPARE(m_video->stereoMode(), modeNumber);
    QCOMPARE(c.cbVideoQuality->currentText(), qualityText);
    QCOMPARE(c.advSlider->value(), advanceShown);
    QCOMPARE(c.advanceBox->title(), QString("BASE ADVANCE %1").arg(advanceShown));
    QCOMPARE(m_video->syncOutput()->baseAdvance(), advanceShown);
    PlayerSettings::flush();
    const QSettings settings;
    QCOMPARE(settings.value("player/baseAdvance").toInt(), advanceShown);
    // Mode and quality are not rewritten by the restore.
    QCOMPARE(settings.value("player/3dMode"), mode);
    QCOMPARE(settings.value("player/videoQuality"), quality);
}

void TstMainWindow::modeChangesStoreAndApply()
{
    construct();
    // Restoring at start announces nothing.
    QVERIFY(!m_video->overlay());
    const QList<std::tuple<QString, int, QString>> steps{{"TB", 2, "3D Mode: TB"},
                                                         {"RB", 3, "3D Mode: RB"},
                                                         {"SBS", 1, "3D Mode: SBS"},
                                                         {"OFF", 0, "3D Mode: Off"}};
    for (const auto &[text, mode, message] : steps) {
        c.cb3dMode->setCurrentText(text);
        QCOMPARE(m_video->stereoMode(), mode);
        QCOMPARE(storedSetting("player/3dMode").toString(), text.toLower());
        QVERIFY(m_video->overlay() && m_video->overlay()->label());
        QCOMPARE(m_video->overlay()->label()->text(), message);
    }
}

void TstMainWindow::qualityChangeStores()
{
    construct();
    // Nothing online was loaded: the change is stored and handed on, nothing reloads.
    c.cbVideoQuality->setCurrentText("1080");
    QCOMPARE(storedSetting("player/videoQuality").toString(), QString("1080"));
    c.cbVideoQuality->setCurrentText("audio");
    QCOMPARE(storedSetting("player/videoQuality").toString(), QString("audio"));
    c.cbVideoQuality->setCurrentIndex(0);
    QCOMPARE(storedSetting("player/videoQuality").toString(), QString("audio"));
}

void TstMainWindow::baseAdvanceControls()
{
    storeSetting("player/baseAdvance", 14);
    construct();
    QCOMPARE(c.advSlider->value(), 14);
    QTest::mouseClick(c.advNextBtn, Qt::LeftButton);
    QCOMPARE(c.advSlider->value(), 15);
    storeSetting("player/baseAdvance", 3);
    // At the top the button leaves 15, writes it again and retitles.
    c.advanceBox->setTitle("x");
    QTest::mouseClick(c.advNextBtn, Qt::LeftButton);
    QCOMPARE(c.advSlider->value(), 15);
    QCOMPARE(storedSetting("player/baseAdvance").toInt(), 15);
    QCOMPARE(c.advanceBox->title(), QString("BASE ADVANCE 15"));
    QCOMPARE(m_video->syncOutput()->baseAdvance(), 15);
    c.advSlider->setValue(1);
    QCOMPARE(storedSetting("player/baseAdvance").toInt(), 1);
    QCOMPARE(c.advanceBox->title(), QString("BASE ADVANCE 1"));
    QTest::mouseClick(c.advPrevBtn, Qt::LeftButton);
    QTest::mouseClick(c.advPrevBtn, Qt::LeftButton);
    QCOMPARE(c.advSlider->value(), 0);
    QCOMPARE(m_video->syncOutput()->baseAdvance(), 0);
    QCOMPARE(c.advanceBox->title(), QString("BASE ADVANCE 0"));
    // Whoever asks (the phone may send anything), it stays within 0..15.
    m_window->playerCommands()->perform(PlayerAction::SetBaseAdvance, CommandSource::Phone, 40);
    QCOMPARE(c.advSlider->value(), 15);
    QCOMPARE(storedSetting("player/baseAdvance").toInt(), 15);
}

void TstMainWindow::volumePictureFollowsSlider()
{
    construct();
    const QList<QPair<int, QString>> steps{{0, "volume0"},   {34, "volume10"},  {35, "volume50"},
                                           {65, "volume50"}, {66, "volume100"}, {1, "volume10"}};
    for (const auto &step : steps) {
        c.volumeSlider->setValue(step.first);
        QCOMPARE(c.volumeIcon->pixmap().toImage(),
                 pictureOf(QString(":/icons/%1.svg").arg(step.second)));
    }
    // The level is remembered for the next start.
    QCOMPARE(storedSetting("player/volume").toInt(), 1);
    QCOMPARE(storedSetting("player/muted").toString(), QString("false"));
}

void TstMainWindow::volumeAndMuteRestoredAtStart_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("muted");
    QTest::addColumn<int>("slider");
    QTest::addColumn<double>("engine");
    // Nothing stored: the slider's 50 and the engine's own start volume, nothing sent.
    QTest::newRow("nothing stored") << QVariant() << QVariant() << 50 << 50.0;
    QTest::newRow("30 muted") << QVariant(30) << QVariant(true) << 30 << 0.0;
    QTest::newRow("25 audible") << QVariant(25) << QVariant(false) << 25 << 50.0;
    QTest::newRow("50 stored") << QVariant(50) << QVariant() << 50 << 70.71;
    QTest::newRow("not a number") << QVariant("loud") << QVariant("maybe") << 50 << 50.0;
    QTest::newRow("too loud") << QVariant(250) << QVariant() << 100 << 100.0;
}

void TstMainWindow::volumeAndMuteRestoredAtStart()
{
    QFETCH(QVariant, stored);
    QFETCH(QVariant, muted);
    QFETCH(int, slider);
    QFETCH(double, engine);
    if (stored.isValid())
        storeSetting("player/volume", stored);
    if (muted.isValid())
        storeSetting("player/muted", muted);
    construct();
    QCOMPARE(c.volumeSlider->value(), slider);
    QCOMPARE(m_video->playback()->isMuted(), muted.toString() == "true");
    QTRY_VERIFY2(qAbs(m_video->playback()->engineVolume() - engine) < 0.01,
                 qPrintable(QString::number(m_video->playback()->engineVolume())));
    if (!m_video->playback()->isMuted())
        return;
    // Unmuting gives the remembered level back, and remembers that it is no longer muted.
    QTest::keyClick(m_window.get(), Qt::Key_M);
    QVERIFY(!m_video->playback()->isMuted());
    QTRY_VERIFY(qAbs(m_video->playback()->engineVolume() - 100.0 * std::sqrt(slider / 100.0)) <
                0.01);
    QCOMPARE(storedSetting("player/muted").toString(), QString("false"));
}

void TstMainWindow::urlFieldAndButtons()
{
    construct();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    const QString missing = m_media.filePath("media/missing.mkv");

    // Return on a missing file opens nothing, yet editing-finished remembers the text.
    c.urlEdit->setFocus();
    c.urlEdit->setText("  \"" + missing + "\" ");
    QTest::keyClick(c.urlEdit, Qt::Key_Return);
    QCOMPARE(c.urlEdit->text(), missing);
    QCOMPARE(storedSetting("player/lastUrl").toString(), missing);
    QVERIFY(!storedSettingExists("player/lastOpenDir"));

    // Editing finished stores the cleaned text, empty too.
    c.urlEdit->setText("'  '");
    emit c.urlEdit->editingFinished();
    QCOMPARE(c.urlEdit->text(), QString());
    QCOMPARE(storedSetting("player/lastUrl").toString(), QString());

    // Return on an existing file opens it.
    c.urlEdit->setText(m_clip);
    QTest::keyClick(c.urlEdit, Qt::Key_Return);
    QCOMPARE(storedSetting("player/lastUrl").toString(), m_clip);
    QCOMPARE(storedSetting("player/lastOpenDir").toString(), m_media.filePath("media"));

    // Clear empties the field only.
    QTest::mouseClick(c.clearBtn, Qt::LeftButton);
    QCOMPARE(c.urlEdit->text(), QString());
    QCOMPARE(storedSetting("player/lastUrl").toString(), m_clip);

    // Paste cleans the clipboard text, and opens it when it is loadable.
    removeSetting("player/lastOpenDir");
    QGuiApplication::clipboard()->setText("\"https://example.com/watch?v=7\"");
    QTest::mouseClick(c.pasteBtn, Qt::LeftButton);
    QCOMPARE(c.urlEdit->text(), QString("https://example.com/watch?v=7"));
    QCOMPARE(storedSetting("player/lastUrl").toString(), QString("https://example.com/watch?v=7"));
    QVERIFY(!storedSettingExists("player/lastOpenDir"));
    QGuiApplication::clipboard()->setText("a b");
    QTest::mouseClick(c.pasteBtn, Qt::LeftButton);
    QCOMPARE(c.urlEdit->text(), QString("a b"));
    QCOMPARE(storedSetting("player/lastUrl").toString(), QString("https://example.com/watch?v=7"));
}

void TstMainWindow::openMediaRules_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("openDir");
    const QString clip = m_media.filePath("media/clip.mkv");
    const QString folder = m_media.filePath("media");
    QTest::newRow("quoted path") << "\"" + clip + "\"" << true << clip << folder;
    QTest::newRow("missing file in a real folder") << m_media.filePath("media/gone.mkv") << true
                                                   << m_media.filePath("media/gone.mkv") << folder;
    QTest::newRow("missing folder")
        << m_media.filePath("none/gone.mkv") << true << m_media.filePath("none/gone.mkv") << "";
    QTest::newRow("stream") << " https://example.com/v " << true << "https://example.com/v"
                            << "";
    QTest::newRow("lone quote") << "\"" << false << ""
                                << "";
    QTest::newRow("blank") << " \n " << false << ""
                           << "";
}

void TstMainWindow::openMediaRules()
{
    QFETCH(QString, input);
    QFETCH(bool, taken);
    QFETCH(QString, field);
    QFETCH(QString, openDir);
    construct();
    m_video->playback()->setTitle("Old title");
    m_window->openMedia(input);
    PlayerSettings::flush();
    const QSettings settings;
    QCOMPARE(c.urlEdit->text(), field);
    QCOMPARE(settings.contains("player/lastUrl"), taken);
    QCOMPARE(settings.value("player/lastUrl").toString(), field);
    QCOMPARE(settings.value("player/lastOpenDir").toString(), openDir);
    QCOMPARE(!m_video->playback()->title().isEmpty(), !taken);
}

void TstMainWindow::dropsOnTheWindow()
{
    construct();
    auto dropOn = [this](QMimeData *mime) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                              Qt::NoModifier);
        enter.setAccepted(false);
        QCoreApplication::sendEvent(m_window.get(), &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::MoveAction, mime, Qt::LeftButton,
                        Qt::NoModifier);
        drop.setAccepted(false);
        QCoreApplication::sendEvent(m_window.get(), &drop);
        return qMakePair(enter.isAccepted() && enter.dropAction() == Qt::CopyAction,
                         drop.isAccepted() && drop.dropAction() == Qt::CopyAction);
    };
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(m_clip), QUrl::fromLocalFile("/tmp/other.mkv")});
    QCOMPARE(dropOn(&files), qMakePair(true, true));
    QCOMPARE(c.urlEdit->text(), m_clip);

    QMimeData link;
    link.setUrls({QUrl("https://example.com/v?x=1")});
    QCOMPARE(dropOn(&link), qMakePair(true, true));
    QCOMPARE(c.urlEdit->text(), QString("https://example.com/v?x=1"));

    QMimeData text;
    text.setText("  '" + m_clip + "'  ");
    QCOMPARE(dropOn(&text), qMakePair(true, true));
    QCOMPARE(c.urlEdit->text(), m_clip);

    QMimeData empty;
    empty.setText("   ");
    c.urlEdit->setText("kept");
    QCOMPARE(dropOn(&empty), qMakePair(false, false));
    QMimeData nothing;
    nothing.setData("application/x-other", "1");
    QCOMPARE(dropOn(&nothing), qMakePair(false, false));
    QCOMPARE(c.urlEdit->text(), QString("kept"));
}

void TstMainWindow::droppedOnVideoWindow()
{
    construct();
    emit m_video->droppedUrl("\"" + m_clip + "\"");
    QCOMPARE(c.urlEdit->text(), m_clip);
    QCOMPARE(storedSetting("player/lastUrl").toString(), m_clip);
}

void TstMainWindow::qualityOnlyForOnlineStreams()
{
    construct();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    QVERIFY(c.qualityBox->isHidden());
    c.urlEdit->setText("https://example.com/watch?v=1");
    QVERIFY(c.qualityBox->isVisible());
    c.urlEdit->setText(m_clip);
    QVERIFY(c.qualityBox->isHidden());
    c.urlEdit->setText("rtsp://camera.local/stream");
    QVERIFY(c.qualityBox->isVisible());
    c.urlEdit->setText("not an address at all");
    QVERIFY(c.qualityBox->isHidden());
}

void TstMainWindow::longTextsNeverWiden()
{
    construct();
    m_window->resize(600, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    const QString name = QString(200, QLatin1Char('n')) + ".mkv";
    QCOMPARE(name.size(), 204);
    for (const QString &text : {"File not found: /videos/" + name,
                                "Playback error: " + QString(40, 'x').replace("x", "word ")}) {
        emit m_video->playback()->statusChanged(PlayerStatus::Failed, text);
        QCOMPARE(m_window->width(), 600);
        QVERIFY(m_window->minimumSizeHint().width() <= 600);
        const QString shown = c.statusLabel->text();
        QVERIFY2(shown.count('\n') <= 1, qPrintable(shown));
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        for (const QString &line : shown.split('\n'))
            QVERIFY(QFontMetrics(c.statusLabel->font()).horizontalAdvance(line) <=
                    c.statusLabel->contentsRect().width());
        QCOMPARE(c.statusLabel->toolTip(), text);
        QCOMPARE(c.statusLabel->fullText(), text);
    }
    // A text that fits is shown as it is, with no tooltip.
    emit m_video->playback()->statusChanged(PlayerStatus::Opened, "A Title");
    QCOMPARE(c.statusLabel->text(), QString("A Title"));
    QVERIFY(c.statusLabel->toolTip().isEmpty());
    // Wider again: more of the text comes back.
    emit m_video->playback()->statusChanged(PlayerStatus::Failed, "File not found: " + name);
    const int narrow = c.statusLabel->text().size();
    m_window->resize(1600, m_window->height());
    QTRY_VERIFY(c.statusLabel->text().size() > narrow + 50);
}

void TstMainWindow::statusLineAndSpinner()
{
    construct();
    m_window->resize(700, m_window->sizeHint().height());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    emit m_video->playback()->statusChanged(PlayerStatus::Opening, "Opening file…");
    QVERIFY(c.busySpinner->isVisible());
    QVERIFY(c.busySpinner->isRunning());
    QCOMPARE(c.statusLabel->text(), QString("Opening file…"));

    QElapsedTimer opened;
    opened.start();
    emit m_video->playback()->statusChanged(PlayerStatus::Opened, "File opened");
    QCOMPARE(c.statusLabel->text(), QString("File opened"));
    QVERIFY(m_video->playback()->title().isEmpty());
    QVERIFY(c.busySpinner->isVisible());
    emit m_video->playback()->statusChanged(PlayerStatus::Opened, "A Title");
    QCOMPARE(m_video->playback()->title(), QString("A Title"));
    QTRY_VERIFY_WITH_TIMEOUT(c.busySpinner->isHidden(), kEventWaitMs);
    QVERIFY2(opened.elapsed() >= 380, qPrintable(QString::number(opened.elapsed())));
    QVERIFY(!c.busySpinner->isRunning());

    // A new open right after an open keeps the spinner going.
    emit m_video->playback()->statusChanged(PlayerStatus::Opened, "Stream opened");
    QVERIFY(!m_video->playback()->title().contains("Stream"));
    emit m_video->playback()->statusChanged(PlayerStatus::Opening, "Opening stream…");
    QTest::qWait(600);
    QVERIFY(c.busySpinner->isRunning());

    // A failure stops it at once; an empty text leaves the line alone.
    const QString error = "Playback error: loading failed because the file could not be "
                          "recognised, and this sentence is long enough to need a second line "
                          "or to be cut by the label's bounds, even where the line is as wide "
                          "as the control window leaves it when the 3D mode is off";
    emit m_video->playback()->statusChanged(PlayerStatus::Failed, error);
    QVERIFY(c.busySpinner->isHidden());
    // Cut to the label's two lines; the whole sentence is its tooltip.
    const QString shown = c.statusLabel->text();
    QCOMPARE(c.statusLabel->toolTip(), error);
    QCOMPARE(c.statusLabel->fullText(), error);
    const int twoLines = 2 * QFontMetrics(c.statusLabel->font()).lineSpacing() + 2;
    QCOMPARE(c.statusLabel->maximumHeight(), twoLines);
    emit m_video->playback()->statusChanged(PlayerStatus::Opened, QString());
    QCOMPARE(c.statusLabel->text(), shown);
    // The full text survives a resize.
    c.statusLabel->setText("cut");
    m_window->resize(m_window->width() + 40, m_window->height());
    QTRY_VERIFY(c.statusLabel->text().startsWith("Playback"));
    QCOMPARE(c.statusLabel->fullText(), error);
}

void TstMainWindow::withoutVideoWindow()
{
    MainWindow window(nullptr);
    ControlWidgets w = ControlWidgets::of(window);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window, kEventWaitMs));
    window.openMedia(m_clip);
    QCOMPARE(w.urlEdit->text(), QString());
    QVERIFY(!storedSettingExists("player/lastUrl"));
    w.cb3dMode->setCurrentText("SBS");
    QCOMPARE(storedSetting("player/3dMode").toString(), QString("sbs"));
    w.cbVideoQuality->setCurrentText("480");
    w.volumeSlider->setValue(80);
    QTest::mouseClick(w.advNextBtn, Qt::LeftButton);
    QCOMPARE(w.advanceBox->title(), QString("BASE ADVANCE 1"));
    QTest::mouseClick(w.playBtn, Qt::LeftButton);
    QTest::mouseClick(w.closeBtn, Qt::LeftButton);
    QVERIFY(!window.isVisible());
}

void TstMainWindow::closeButtonClosesBoth()
{
    construct();
    m_window->move(40, 50);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get(), kEventWaitMs));
    QTest::mouseClick(c.closeBtn, Qt::LeftButton);
    QVERIFY(!m_window->isVisible());
    QVERIFY(!m_video->isVisible());
    QCOMPARE(storedSetting("window/uiPos").toPoint(), m_window->pos());
    // The pair's place: the video window's, with its screen.
    QCOMPARE(storedSetting("window/pair/video").toRect(), m_video->geometry());
    QCOMPARE(storedSetting("window/pair/screen").toString(), m_video->screen()->name());
}

TV_UI_TEST_MAIN(TstMainWindow, )
#include "tst_main_window.moc"
