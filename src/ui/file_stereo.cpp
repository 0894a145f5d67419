#include "file_stereo.h"

#include "command_texts.h"
#include "file_stereo_rule.h"
#include "player_commands.h"
#include "player_settings.h"
#include "stereo_layout_text.h"
#include "ui_log.h"

#include <QLoggingCategory>

#include <QLabel>

FileStereo::FileStereo(StereoController *stereo, PlayerCommands *commands, QLabel *layoutLabel,
                       QObject *parent, const QString &memoryPath)
    : QObject(parent), m_stereo(stereo), m_commands(commands), m_layoutLabel(layoutLabel),
      m_detector(new StereoDetector(this)), m_memory(memoryPath)
{
    connect(m_detector, &StereoDetector::detected, this, &FileStereo::onDetected);
    if (m_stereo)
        connect(m_stereo, &StereoController::changed, this,
                [this](const StereoSettings &, unsigned parts, StereoChange change) {
                    onStereoChanged(parts, change);
                });
    showLayout();
}

void FileStereo::opening(const QString &input)
{
    m_identity.clear();
    m_detection = StereoDetection{};
    m_pending = true;
    m_userChoseWhilePending = false;
    if (m_stereo) {
        // The last file's settings must not colour the first pictures of this one.
        StereoSettings fresh = m_stereo->settings();
        fresh.layout = StereoLayout{};
        fresh.convergence = 0;
        fresh.subtitleDepth = 0;
        fresh.swapEyes = PlayerSettings::swapEyes();
        m_stereo->set(fresh, StereoChange::File);
    }
    showLayout();
    m_detector->start(input);
}

void FileStereo::onDetected(const StereoDetector::Result &result)
{
    m_pending = false;
    m_identity = result.identity;
    m_detection = result.detection;
    if (result.twoStream.kind == TwoStreamChoice::Kind::Pair)
        emit videoTracksPaired(result.twoStream.leftTrack, result.twoStream.rightTrack);
    const TwoViewChoice views = twoViewChoiceFor(result.views, m_engineDecodesViews);
    if (views.kind != TwoViewChoice::Kind::None) {
        StereoLayout layout;
        layout.twoViews = true;
        if (views.kind == TwoViewChoice::Kind::Pair) {
            // Each view keeps its full size beside the other.
            layout.packing = StereoPacking::SideBySide;
            layout.squeeze = EyeSqueeze::Full;
        }
        m_detection.layout = layout;
        m_detection.source = LayoutSource::Container;
    }
    if (!m_stereo)
        return;
    m_stereo->setLayout(m_detection.layout.value_or(StereoLayout{}), StereoChange::File);
    const std::optional<FileStereoMemory::Entry> remembered = m_memory.recall(m_identity);
    if (m_userChoseWhilePending) {
        rememberNow();
    } else {
        const StereoMode before = m_stereo->mode();
        const StereoMode mode = stereoModeFromCode(modeCodeForFile(
            remembered ? std::optional<QString>(remembered->mode) : std::nullopt, m_detection,
            PlayerSettings::stereoMode(), PlayerSettings::outputFor3DFiles()));
        StereoSettings shown = m_stereo->settings();
        shown.mode = mode;
        if (remembered) {
            shown.swapEyes = remembered->swapEyes;
            shown.convergence = remembered->convergence;
            shown.subtitleDepth = remembered->subtitleDepth;
        }
        m_stereo->set(shown, StereoChange::File);
        if ((mode != before || m_detection.layout) && m_commands &&
            views.kind != TwoViewChoice::Kind::BaseOnly) {
            QString text = stereoModeText(stereoModeNumber(mode), false);
            if (m_detection.layout)
                text += QStringLiteral(" · file: %1").arg(layoutText(*m_detection.layout));
            m_commands->announceAboutMedia(text);
        }
    }
    // Said whatever the mode and the memory: the user would otherwise look for the other eye.
    if (views.kind == TwoViewChoice::Kind::BaseOnly && m_commands) {
        qCInfo(lcUi).noquote() << "two-view file in 2D:" << twoViewProblemText(views.problem);
        m_commands->announceAboutMedia(twoViewProblemText(views.problem));
    }
    showLayout();
    // Last: the engine may answer at once that it shows the base view alone.
    if (views.kind == TwoViewChoice::Kind::Pair)
        emit viewsPaired(views);
    emit decided();
}

void FileStereo::viewsShown(bool both, bool stopped)
{
    if (!m_detection.layout || !m_detection.layout->twoViews)
        return;
    StereoLayout layout;
    layout.twoViews = true;
    if (both) {
        layout.packing = StereoPacking::SideBySide;
        layout.squeeze = EyeSqueeze::Full;
    }
    if (layout == *m_detection.layout)
        return;
    m_detection.layout = layout;
    if (m_stereo)
        m_stereo->setLayout(layout, StereoChange::File);
    showLayout();
    if (m_commands)
        m_commands->announceAboutMedia(
            both      ? QStringLiteral("Both views again: 3D")
            : stopped ? QStringLiteral("The file's second view stopped: shown in 2D")
                      : QStringLiteral("This file's second view is lost away from its start (the "
                                       "file does not carry its settings): shown in 2D"));
}

void FileStereo::onStereoChanged(unsigned parts, StereoChange change)
{
    // The user's own choices for this file; the anaglyph's mix is the player's, not the file's.
    if (change == StereoChange::UserChoice &&
        (parts & (ModePart | SwapPart | ConvergencePart | DepthPart)))
        rememberNow();
}

void FileStereo::showLayout()
{
    if (!m_layoutLabel)
        return;
    if (m_detection.layout) {
        m_layoutLabel->setText(layoutText(*m_detection.layout));
        m_layoutLabel->setToolTip(
            QStringLiteral("The file's picture: %1 (from the %2)")
                .arg(layoutText(*m_detection.layout), layoutSourceText(m_detection.source)));
    } else {
        m_layoutLabel->setText(m_pending ? QStringLiteral("…") : QStringLiteral("?"));
        m_layoutLabel->setToolTip(m_pending
                                      ? QStringLiteral("Looking at the file's picture…")
                                      : QStringLiteral("The file does not say how its picture "
                                                       "is packed; the mode decides"));
    }
}

void FileStereo::rememberNow()
{
    if (!m_stereo)
        return;
    if (m_pending) {
        m_userChoseWhilePending = true;
        return;
    }
    const StereoSettings &now = m_stereo->settings();
    FileStereoMemory::Entry entry;
    entry.mode = stereoModeCode(now.mode);
    entry.swapEyes = now.swapEyes;
    entry.subtitleDepth = now.subtitleDepth;
    entry.convergence = now.convergence;
    m_memory.remember(m_identity, entry);
}
