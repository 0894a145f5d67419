/*
 * Stands between a settings view and the places where its choices live. Getters read the settings
 * stores, except that the anaglyph style comes from the 3D controller when there is one. Setters
 * store the choice, pass on what the engine needs to the model and emit changed(); the anaglyph
 * style goes out as a command instead. The setters that take free text return a sentence for the
 * user, empty when there is nothing to report.
 */
#include "player_preferences.h"

#include "hardware_decoding.h"
#include "language_codes.h"
#include "playback_model.h"
#include "playback_settings.h"
#include "player_commands.h"
#include "player_settings.h"
#include "screenshot_folder_check.h"
#include "stereo_controller.h"

#include <QDir>

#include <cstring>

namespace {

// The words left out of a language field, each cut short, three at most.
QString refusedLanguagesSentence(const QStringList &refused)
{
    // An empty result tells the caller that no word was refused.
    if (refused.isEmpty())
        return QString();
    QStringList shown;
    // A word of more than 20 characters keeps its first 19 and an ellipsis, 20 in all.
    for (const QString &word : refused.mid(0, 3))
        shown.append(
            QStringLiteral("“%1”").arg(word.size() > 20 ? word.left(19) + QChar(0x2026) : word));
    // With five refused words the sentence names three and ends the list with "2 more".
    if (refused.size() > 3)
        shown.append(QStringLiteral("%1 more").arg(refused.size() - 3));
    return QStringLiteral("Left out %1: a language is a code such as en, eng or pt-BR, at most "
                          "%2 of them")
        .arg(shown.join(QStringLiteral(", ")))
        .arg(kMostLanguageCodes);
}

// Any choice other than "no" counts as decoding on the graphics card.
bool machineDecodesOnTheGpu()
{
    return std::strcmp(hardwareDecodingChoice(), "no") != 0;
}

} // namespace

PlayerPreferences::PlayerPreferences(PlaybackModel *playback, PlayerCommands *commands,
                                     StereoController *stereo, QObject *parent)
    : QObject(parent), m_playback(playback), m_commands(commands), m_stereo(stereo)
{}

// Static, so the stored choices can be put into a model before any PlayerPreferences exists.
void PlayerPreferences::applyStored(PlaybackModel *playback)
{
    if (!playback)
        return;
    playback->setPreferredLanguages(PlaybackSettings::audioLanguages(),
                                    PlaybackSettings::subtitleLanguages());
    // Unstored, the engine keeps the machine's own choice it was made with.
    if (const std::optional<bool> stored = PlaybackSettings::hardwareDecoding())
        playback->setHardwareDecoding(*stored);
}

QString PlayerPreferences::audioLanguages() const
{
    return languageCodesText(PlaybackSettings::audioLanguages());
}

QString PlayerPreferences::subtitleLanguages() const
{
    return languageCodesText(PlaybackSettings::subtitleLanguages());
}

QString PlayerPreferences::setAudioLanguages(const QString &text)
{
    return takeLanguages(text, &PlaybackSettings::setAudioLanguages);
}

QString PlayerPreferences::setSubtitleLanguages(const QString &text)
{
    return takeLanguages(text, &PlaybackSettings::setSubtitleLanguages);
}

// Shared by both language fields; the function pointer decides which list is written. If only some
// words are refused, the codes are still stored and the returned sentence names the rest. Text
// that gives neither codes nor refused words stores an empty list.
QString PlayerPreferences::takeLanguages(const QString &text, void (*store)(const QStringList &))
{
    const LanguageCodes languages = parseLanguageCodes(text);
    // Text with no code in it at all is a slip, not a wish for the file's own tracks: the
    // languages before stay.
    if (languages.codes.isEmpty() && !languages.refused.isEmpty())
        return refusedLanguagesSentence(languages.refused) +
               QStringLiteral("; the languages before stay");
    store(languages.codes);
    // Has to follow the store call, because applyLanguages() reads the lists back from the
    // settings.
    applyLanguages();
    emit changed();
    return refusedLanguagesSentence(languages.refused);
}

// The model takes both lists in one call, so a change to one field sends the other again as
// stored.
void PlayerPreferences::applyLanguages()
{
    if (m_playback)
        m_playback->setPreferredLanguages(PlaybackSettings::audioLanguages(),
                                          PlaybackSettings::subtitleLanguages());
}

bool PlayerPreferences::hardwareDecoding() const
{
    return PlaybackSettings::hardwareDecoding().value_or(machineDecodesOnTheGpu());
}

// From here on a definite value is stored, so hardwareDecoding() no longer falls back to the
// machine's choice.
void PlayerPreferences::setHardwareDecoding(bool enabled)
{
    PlaybackSettings::setHardwareDecoding(enabled);
    if (m_playback)
        m_playback->setHardwareDecoding(enabled);
    emit changed();
}

QString PlayerPreferences::outputFor3DFiles() const
{
    return PlayerSettings::outputFor3DFiles();
}

void PlayerPreferences::setOutputFor3DFiles(const QString &code)
{
    // A code that is not known is stored as empty, so listeners to changed() should read the value
    // back.
    PlayerSettings::setOutputFor3DFiles(code);
    emit changed();
}

int PlayerPreferences::anaglyph() const
{
    // The controller holds the style in use; the stored text serves only when there is no
    // controller.
    if (m_stereo)
        return m_stereo->settings().anaglyph == AnaglyphStyle::Dubois ? 1 : 0;
    return PlayerSettings::anaglyph() == QLatin1String("dubois") ? 1 : 0;
}

void PlayerPreferences::setAnaglyph(int style)
{
    // An action like the selector's: the 3D controller takes it, the store follows it.
    if (m_commands)
        m_commands->perform(PlayerAction::SetAnaglyph, CommandSource::Selector, style == 1 ? 1 : 0);
    emit changed();
}

QString PlayerPreferences::screenshotFolder() const
{
    return PlaybackSettings::screenshotFolder();
}

QString PlayerPreferences::setScreenshotFolder(const QString &folder)
{
    // Trimmed before the check, so the name that is tested is the name that is stored.
    const QString name = folder.trimmed();
    const QString problem = screenshotFolderProblem(name);
    // A refused folder returns before anything is stored or announced. The two texts go into one
    // arg() call, which fills both places in a single pass, so a "%2" within a folder name is left
    // as it is.
    if (!problem.isEmpty())
        return QStringLiteral("Screenshots cannot be saved in %1: %2")
            .arg(QDir::toNativeSeparators(name.size() > 80 ? name.left(79) + QChar(0x2026) : name),
                 problem);
    // An empty name is stored as empty text, which screenshotFolder() reads back as no folder
    // chosen.
    PlaybackSettings::setScreenshotFolder(name.isEmpty() ? QString() : QDir::cleanPath(name));
    emit changed();
    return QString();
}

bool PlayerPreferences::playNextInFolder() const
{
    return PlaybackSettings::playNextInFolder();
}

void PlayerPreferences::setPlayNextInFolder(bool enabled)
{
    PlaybackSettings::setPlayNextInFolder(enabled);
    emit changed();
}
