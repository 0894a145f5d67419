#include "file_stereo.h"

#include "control_choices.h"
#include "file_stereo_rule.h"
#include "mpv_video_window.h"
#include "player_settings.h"
#include "stereo_layout_text.h"

#include <QLabel>

FileStereo::FileStereo(MpvVideoWindow *video, QLabel *layoutLabel, Hooks hooks, QObject *parent,
                       const QString &memoryPath)
    : QObject(parent), m_video(video), m_layoutLabel(layoutLabel), m_hooks(std::move(hooks)),
      m_detector(new StereoDetector(this)), m_memory(memoryPath)
{
    connect(m_detector, &StereoDetector::detected, this, &FileStereo::onDetected);
    showLayout();
}

bool FileStereo::inStereoMode() const
{
    return m_video && m_video->stereoMode() >= 1 && m_video->stereoMode() <= 3;
}

void FileStereo::opening(const QString &input)
{
    m_identity.clear();
    m_detection = StereoDetection{};
    m_pending = true;
    m_userChoseWhilePending = false;
    if (m_video) {
        // The last file's settings must not colour the first pictures of this one.
        m_video->setStereoLayout(StereoLayout{});
        m_video->setConvergence(0);
        m_video->setSubtitleDepth(0);
        m_video->setSwapEyes(PlayerSettings::swapEyes());
    }
    showLayout();
    m_detector->start(input);
}

void FileStereo::onDetected(const StereoDetector::Result &result)
{
    m_pending = false;
    m_identity = result.identity;
    m_detection = result.detection;
    if (!m_video)
        return;
    m_video->setStereoLayout(m_detection.layout.value_or(StereoLayout{}));
    const std::optional<FileStereoMemory::Entry> remembered = m_memory.recall(m_identity);
    if (m_userChoseWhilePending) {
        rememberNow();
    } else {
        const QString before = m_hooks.currentMode();
        const QString code =
            modeCodeForFile(remembered ? std::optional<QString>(remembered->mode) : std::nullopt,
                            m_detection, PlayerSettings::stereoMode());
        if (code != before)
            m_hooks.showMode(code);
        if (remembered) {
            m_video->setSwapEyes(remembered->swapEyes);
            m_video->setConvergence(remembered->convergence);
            m_video->setSubtitleDepth(remembered->subtitleDepth);
        }
        if (code != before || m_detection.layout) {
            QString text = QStringLiteral("3D Mode: %1").arg(stereoModeMessage(code));
            if (m_detection.layout)
                text += QStringLiteral(" · file: %1").arg(layoutText(*m_detection.layout));
            m_video->showMessage(text);
        }
    }
    showLayout();
    emit decided();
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
    if (!m_video)
        return;
    if (m_pending) {
        m_userChoseWhilePending = true;
        return;
    }
    FileStereoMemory::Entry entry;
    entry.mode = m_hooks.currentMode();
    entry.swapEyes = m_video->swapEyes();
    entry.subtitleDepth = m_video->subtitleDepth();
    entry.convergence = m_video->convergence();
    m_memory.remember(m_identity, entry);
}

void FileStereo::userChoseMode(const QString &)
{
    rememberNow();
}

bool FileStereo::toggleSwap()
{
    if (!m_video || !m_video->toggleSwapEyes())
        return false;
    rememberNow();
    return true;
}

void FileStereo::stepConvergence(int delta)
{
    if (!inStereoMode())
        return;
    m_video->setConvergence(m_video->convergence() + delta);
    m_video->showMessage(
        QStringLiteral("Convergence: %1").arg(QString::asprintf("%+d", m_video->convergence())));
    rememberNow();
}

void FileStereo::stepSubtitleDepth(int delta)
{
    if (!inStereoMode())
        return;
    m_video->setSubtitleDepth(m_video->subtitleDepth() + delta);
    m_video->showMessage(QStringLiteral("Subtitle depth: %1")
                             .arg(QString::asprintf("%+d", m_video->subtitleDepth())));
    rememberNow();
}
