#include "base_advance_control.h"

#include "player_commands.h"
#include "player_settings.h"
#include "sync_output.h"

#include <QGroupBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>

BaseAdvanceControl::BaseAdvanceControl(Widgets widgets, SyncOutput *sync, PlayerCommands *commands,
                                       QObject *parent)
    : QObject(parent), m_widgets(widgets), m_sync(sync), m_commands(commands)
{
    auto ask = [this](CommandSource source, int value) {
        if (m_commands)
            m_commands->perform(PlayerAction::SetBaseAdvance, source, value);
    };
    connect(widgets.less, &QPushButton::clicked, this,
            [this, ask] { ask(CommandSource::Button, m_widgets.slider->value() - 1); });
    connect(widgets.more, &QPushButton::clicked, this,
            [this, ask] { ask(CommandSource::Button, m_widgets.slider->value() + 1); });
    connect(widgets.slider, &QSlider::valueChanged, this,
            [ask](int value) { ask(CommandSource::Slider, value); });
}

void BaseAdvanceControl::apply(int value)
{
    const int v = std::clamp(value, 0, 15);
    if (m_widgets.slider->value() != v) {
        const QSignalBlocker blocker(m_widgets.slider);
        m_widgets.slider->setValue(v);
    }
    PlayerSettings::setBaseAdvance(v);
    if (m_sync)
        m_sync->setBaseAdvance(v);
    m_widgets.box->setTitle(QStringLiteral("BASE ADVANCE %1").arg(v));
}

void BaseAdvanceControl::restore()
{
    apply(PlayerSettings::baseAdvance());
}
