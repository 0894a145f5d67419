// The user's standing choices of how the engine plays: the languages it picks tracks by and
// whether it decodes on the graphics card.

#include "playback_model.h"

#include "mpv_engine.h"

void PlaybackModel::setPreferredLanguages(const QStringList &audio, const QStringList &subtitles)
{
    if (!m_engine)
        return;
    m_engine->setStringList("alang", audio);
    m_engine->setStringList("slang", subtitles);
}

void PlaybackModel::setHardwareDecoding(bool enabled)
{
    if (m_engine)
        m_engine->setString("hwdec", enabled ? QStringLiteral("auto-safe") : QStringLiteral("no"));
}
