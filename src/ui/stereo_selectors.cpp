#include "stereo_selectors.h"

#include "command_texts.h"
#include "player_commands.h"
#include "plug_dongle_prompt.h"

#include <QComboBox>
#include <QSignalBlocker>

#include <algorithm>

namespace {

QString anaglyphCode(AnaglyphStyle style)
{
    return style == AnaglyphStyle::Dubois ? QStringLiteral("dubois") : QStringLiteral("simple");
}

} // namespace

StereoSelectors::StereoSelectors(Widgets widgets, StereoController *stereo,
                                 PlayerCommands *commands, QWidget *promptParent)
    : QObject(widgets.mode), m_mode(widgets.mode), m_anaglyph(widgets.anaglyph),
      m_baseAdvance(widgets.baseAdvance), m_stereo(stereo), m_commands(commands),
      m_promptParent(promptParent)
{
    connect(m_mode, &QComboBox::currentIndexChanged, this, &StereoSelectors::modeChosen);
    connect(m_anaglyph, &QComboBox::currentIndexChanged, this, [this](int index) {
        const bool dubois = m_anaglyph->itemData(index) == anaglyphCode(AnaglyphStyle::Dubois);
        if (m_commands)
            m_commands->perform(PlayerAction::SetAnaglyph, CommandSource::Selector, dubois ? 1 : 0);
    });
    connect(stereo, &StereoController::changed, this,
            [this](const StereoSettings &settings, unsigned parts, StereoChange change) {
                show(settings);
                if ((parts & ModePart) && change == StereoChange::Dongle && m_commands)
                    m_commands->announce(stereoModeText(stereoModeNumber(settings.mode), false));
            });
}

void StereoSelectors::show(const StereoSettings &settings)
{
    if (!m_mode || !m_anaglyph)
        return;
    {
        const QSignalBlocker blocker(m_mode);
        m_mode->setCurrentIndex(std::max(0, m_mode->findData(stereoModeCode(settings.mode))));
    }
    {
        const QSignalBlocker blocker(m_anaglyph);
        m_anaglyph->setCurrentIndex(
            std::max(0, m_anaglyph->findData(anaglyphCode(settings.anaglyph))));
    }
    // The mix means something only for the anaglyph; elsewhere it would only take the URL
    // field's room.
    m_anaglyph->setVisible(settings.mode == StereoMode::Anaglyph);
    // The glasses' timing likewise exists only while the dongle's packets go out.
    if (m_baseAdvance)
        m_baseAdvance->setVisible(isFrameSequential(settings.mode));
}

void StereoSelectors::modeChosen(int index)
{
    if (!m_mode || !m_stereo || !m_commands)
        return;
    const StereoMode mode = stereoModeFromCode(m_mode->itemData(index).toString());
    // The mode is applied even without the dongle; the prompt only asks for it.
    if (isFrameSequential(mode) && !m_stereo->donglePlugged() && m_promptParent)
        showPlugDonglePrompt(m_promptParent);
    m_commands->perform(PlayerAction::SetStereoMode, CommandSource::Selector,
                        stereoModeNumber(mode));
}
