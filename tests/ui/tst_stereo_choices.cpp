#include "control_choices.h"
#include "player_commands.h"
#include "plug_dongle_prompt.h"
#include "settings_home.h"
#include "stereo_choices.h"
#include "stereo_controller.h"
#include "stereo_selectors.h"

#include <QComboBox>
#include <QDialog>
#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

#include <memory>

// The user's 3D choices across runs, and the two selectors, around a real 3D controller and
// commands (no model: the 3D actions need none).
class TstStereoChoices : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_window;
    StereoController *m_stereo = nullptr;
    PlayerCommands *m_commands = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_mix = nullptr;

    static QComboBox *combo(QWidget *parent, const QList<ComboChoice> &choices)
    {
        auto *box = new QComboBox(parent);
        for (const ComboChoice &choice : choices)
            box->addItem(choice.text, choice.value);
        return box;
    }

    bool promptShown() const
    {
        const QPointer<QDialog> prompt = plugDonglePromptOf(m_window.get());
        return prompt && prompt->isVisible();
    }

private slots:
    void init()
    {
        clearSettings();
        m_window = std::make_unique<QWidget>();
        m_stereo = new StereoController(m_window.get());
        m_commands = new PlayerCommands(nullptr, m_stereo, m_window.get());
        m_mode = combo(m_window.get(), stereoModeChoices());
        m_mix = combo(m_window.get(), anaglyphChoices());
        new StereoChoices(m_stereo);
    }

    void cleanup() { m_window.reset(); }

    // What the start reads: each part as stored, an unknown mode off; nothing is written back.
    void restoredAtTheStart()
    {
        storeSetting("player/3dMode", "rows");
        storeSetting("player/swapEyes", true);
        storeSetting("player/anaglyph", "dubois");
        storeSetting("player/interleaveParity", 1);
        QSignalSpy changed(m_stereo, &StereoController::changed);
        StereoChoices::restore(m_stereo);
        const StereoSettings &now = m_stereo->settings();
        QCOMPARE(now.mode, StereoMode::Rows);
        QVERIFY(now.swapEyes && now.rightOnEvenLines);
        QCOMPARE(now.anaglyph, AnaglyphStyle::Dubois);
        QCOMPARE(changed.first().at(2).value<StereoChange>(), StereoChange::Start);

        storeSetting("player/3dMode", "3d");
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("stored 3D mode"));
        QCOMPARE(StereoChoices::stored().mode, StereoMode::Off);
        QCOMPARE(storedSetting("player/3dMode").toString(), QString("3d"));
    }

    // The user's changes are stored, the dongle's switch as the mode, a file's never.
    void whatIsStored()
    {
        m_stereo->setMode(StereoMode::Anaglyph, StereoChange::File);
        m_stereo->setSwapEyes(true, StereoChange::File);
        QVERIFY(!storedSettingExists("player/3dMode"));
        QVERIFY(!storedSettingExists("player/swapEyes"));
        m_stereo->setDonglePlugged(true);
        QCOMPARE(storedSetting("player/3dMode").toString(), QString("sbs"));
        m_stereo->setAnaglyph(AnaglyphStyle::Dubois, StereoChange::UserChoice);
        m_stereo->setRightOnEvenLines(true, StereoChange::UserChoice);
        m_stereo->setSwapEyes(false, StereoChange::UserChoice);
        QCOMPARE(storedSetting("player/anaglyph").toString(), QString("dubois"));
        QCOMPARE(storedSetting("player/interleaveParity").toInt(), 1);
        QCOMPARE(storedSetting("player/swapEyes").toBool(), false);
    }

    // A choice in the list is the user's action (a shutter mode without the dongle asks for
    // it, and is applied all the same); the lists show the controller's value whoever set it,
    // the mix only for the anaglyph; the dongle's switch is said.
    void selectorsBothWays()
    {
        auto *advance = new QWidget(m_window.get());
        auto *selectors =
            new StereoSelectors({m_mode, m_mix, advance}, m_stereo, m_commands, m_window.get());
        QSignalSpy said(m_commands, &PlayerCommands::announced);
        selectors->show(m_stereo->settings());
        QVERIFY(m_mix->isHidden());
        QVERIFY(advance->isHidden());

        m_mode->setCurrentIndex(m_mode->findData("sbs"));
        QCOMPARE(m_stereo->mode(), StereoMode::SideBySide);
        QVERIFY(!advance->isHidden());
        QVERIFY(promptShown());
        QCOMPARE(storedSetting("player/3dMode").toString(), QString("sbs"));
        closePlugDonglePrompt(m_window.get());

        m_stereo->setMode(StereoMode::Anaglyph, StereoChange::File);
        QCOMPARE(m_mode->currentData().toString(), QString("rb"));
        QVERIFY(!m_mix->isHidden());
        QVERIFY(advance->isHidden());
        m_mix->setCurrentIndex(m_mix->findData("dubois"));
        QCOMPARE(m_stereo->settings().anaglyph, AnaglyphStyle::Dubois);
        // No prompt for a mode without glasses.
        m_mode->setCurrentIndex(m_mode->findData("off"));
        QVERIFY(!promptShown());

        said.clear();
        m_stereo->setDonglePlugged(true);
        QCOMPARE(m_mode->currentData().toString(), QString("sbs"));
        QCOMPARE(said.last().first().toString(), QString("3D Mode: SBS"));
    }
};

TV_UI_TEST_MAIN(TstStereoChoices, )
#include "tst_stereo_choices.moc"
