#include "base_advance_control.h"
#include "player_commands.h"
#include "settings_home.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QtTest>

#include <memory>

// The BASE ADVANCE box on its own: the buttons and the slider ask the commands, which apply the
// value through the box again (as the control window wires them); it is clamped, shown, stored.
class TstBaseAdvanceControl : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> m_panel;
    QGroupBox *m_box = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_less = nullptr;
    QPushButton *m_more = nullptr;
    PlayerCommands *m_commands = nullptr;
    BaseAdvanceControl *m_control = nullptr;

private slots:
    void init()
    {
        clearSettings();
        m_panel = std::make_unique<QWidget>();
        m_box = new QGroupBox(m_panel.get());
        m_slider = new QSlider(Qt::Horizontal, m_box);
        m_slider->setRange(0, 15);
        m_less = new QPushButton(m_box);
        m_more = new QPushButton(m_box);
        m_commands = new PlayerCommands(nullptr, nullptr, m_panel.get());
        m_control = new BaseAdvanceControl({m_box, m_slider, m_less, m_more}, nullptr, m_commands,
                                           m_panel.get());
        PlayerCommands::Hooks hooks;
        hooks.setBaseAdvance = [this](int advance) {
            m_control->apply(advance);
        };
        m_commands->setHooks(hooks);
    }

    void cleanup() { m_panel.reset(); }

    void stepsAndEnds()
    {
        storeSetting("player/baseAdvance", 99);
        m_control->restore();
        QCOMPARE(m_slider->value(), 15);
        QCOMPARE(m_box->title(), QString("BASE ADVANCE 15"));
        QSignalSpy said(m_commands, &PlayerCommands::announced);
        m_more->click();
        QCOMPARE(m_slider->value(), 15);
        m_less->click();
        m_less->click();
        QCOMPARE(m_slider->value(), 13);
        QCOMPARE(storedSetting("player/baseAdvance").toInt(), 13);
        m_slider->setValue(0);
        m_less->click();
        QCOMPARE(m_slider->value(), 0);
        QCOMPARE(m_box->title(), QString("BASE ADVANCE 0"));
        QCOMPARE(storedSetting("player/baseAdvance").toInt(), 0);
        // The box shows its own result: nothing over the picture.
        QCOMPARE(said.count(), 0);
        // The phone's value is said, and kept within range.
        m_commands->perform(PlayerAction::SetBaseAdvance, CommandSource::Phone, -7);
        QCOMPARE(m_slider->value(), 0);
        QCOMPARE(said.count(), 1);
    }
};

TV_UI_TEST_MAIN(TstBaseAdvanceControl, )
#include "tst_base_advance_control.moc"
