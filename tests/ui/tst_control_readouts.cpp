#include "clickable_progress_slider.h"
#include "opening_status.h"
#include "playback_model.h"
#include "player_commands.h"
#include "png_spinner.h"
#include "progress_display.h"
#include "settings_home.h"
#include "status_line.h"
#include "wait_limits.h"

#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

// What the control window reads out of the model, without the window: the status line and the
// spinner through an open, and the seek bar with its times. A real model that opens nothing;
// the engine's reports are the model's own signals.
class TstControlReadouts : public QObject {
    Q_OBJECT

    std::unique_ptr<PlaybackModel> m_model;
    std::unique_ptr<QWidget> m_panel;
    StatusLine *m_line = nullptr;
    PngSpinner *m_spinner = nullptr;

private slots:
    void initTestCase() { m_model = std::make_unique<PlaybackModel>(); }

    void init()
    {
        m_panel = std::make_unique<QWidget>();
        m_line = new StatusLine(QString(), m_panel.get());
        m_spinner = new PngSpinner(QStringLiteral(":/icons/spinner.png"), m_panel.get());
    }

    void cleanup() { m_panel.reset(); }

    // A notice of the file (no sound device) is said at once and stays under its title until
    // the next open; the engine's title becomes the model's, its own "File opened" does not.
    void noticeStaysUnderTheTitle()
    {
        auto *status = new OpeningStatus(m_line, m_spinner, m_model.get(), m_panel.get());
        emit m_model->statusChanged(PlayerStatus::Opening, "Opening file…");
        QVERIFY(m_spinner->isRunning());
        status->notice("No sound device could be opened: the picture plays on");
        QCOMPARE(m_line->fullText(), QString("No sound device could be opened: the picture "
                                             "plays on"));
        emit m_model->statusChanged(PlayerStatus::Opened, "File opened");
        QVERIFY(m_model->title().isEmpty());
        emit m_model->statusChanged(PlayerStatus::Opened, "Clip");
        QCOMPARE(m_line->fullText(),
                 QString::fromUtf8("Clip — No sound device could be opened: the picture plays on"));
        QCOMPARE(m_model->title(), QString("Clip"));
        // The spinner lingers a moment after the open, then stops.
        QVERIFY(m_spinner->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(!m_spinner->isRunning(), kEventWaitMs);

        emit m_model->statusChanged(PlayerStatus::Opening, "Opening file…");
        emit m_model->statusChanged(PlayerStatus::Opened, "Next clip");
        QCOMPARE(m_line->fullText(), QString("Next clip"));
    }

    // A failure is said, stops the spinner at once and is told on, with whether a file plays on
    // (here none does); one without a sentence leaves the line alone but is told all the same.
    void failureIsToldOn()
    {
        auto *status = new OpeningStatus(m_line, m_spinner, m_model.get(), m_panel.get());
        QSignalSpy failed(status, &OpeningStatus::openFailed);
        emit m_model->statusChanged(PlayerStatus::Opening, "Opening stream…");
        emit m_model->statusChanged(PlayerStatus::Failed, "Stream not found: x");
        QVERIFY(!m_spinner->isRunning());
        QCOMPARE(m_line->fullText(), QString("Stream not found: x"));
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first(), QVariantList({"Stream not found: x", false}));
        emit m_model->statusChanged(PlayerStatus::Failed, QString());
        QCOMPARE(m_line->fullText(), QString("Stream not found: x"));
        QCOMPARE(failed.count(), 2);
    }

    // A seek's target shows at once, whoever asked; with nothing open the bar is off and
    // letting it go seeks nothing; a reset and a clear bring the times to zero.
    void seekBarAndTimes()
    {
        auto *bar = new ClickableProgressSlider(m_panel.get());
        bar->setRange(0, 1000);
        auto *time = new QLabel(m_panel.get());
        auto *duration = new QLabel(m_panel.get());
        PlayerCommands commands(m_model.get());
        QSignalSpy said(&commands, &PlayerCommands::announced);
        auto *progress =
            new ProgressDisplay(bar, time, duration, m_model.get(), &commands, m_panel.get());

        emit commands.seekStarted(12.0, 20.0);
        QCOMPARE(bar->value(), 600);
        QCOMPARE(time->text(), QString("00:12"));
        QCOMPARE(duration->text(), QString("00:20"));

        bar->setEnabled(true);
        progress->refresh();
        QVERIFY(!bar->isEnabled());
        emit bar->sliderPressed();
        QVERIFY(progress->holding());
        emit bar->sliderReleased();
        QVERIFY(!progress->holding());
        QCOMPARE(said.count(), 0);

        progress->clear();
        QCOMPARE(bar->value(), 0);
        QCOMPARE(time->text(), QString("00:00"));
        bar->setEnabled(true);
        progress->reset();
        QVERIFY(!bar->isEnabled());
        QCOMPARE(duration->text(), QString("00:00"));
    }
};

TV_UI_TEST_MAIN(TstControlReadouts, )
#include "tst_control_readouts.moc"
